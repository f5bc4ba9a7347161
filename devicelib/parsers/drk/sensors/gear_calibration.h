#pragma once
// Gear from the ten calibration points that a gear measure keeps in its sensor parameters.
#include <array>
#include <cstdint>

#include "parsers/drk/sensors/raw_conversion.h"

namespace drk_sensors {

using GearCalibration = std::array<uint16_t, 10>;

// The 20 parameter bytes as ten little-endian 16-bit values.
GearCalibration GearCalibrationOf(DrkSensorParameters params);

// Type 90: the nearest point's index; raw 0 gives 0, above 4096 gives 10, no point within 9999
// gives 0.
int32_t GearOf(const GearCalibration& points, int16_t raw);

// Types 99 and 104: gears over the samples of one call, each sample holding the previous gear
// when it lies too far from its nearest point.
void GearsWithHold(const GearCalibration& points, const int16_t* raw, float* out, uint32_t count, float scale,
                   float offset);
// The same, choosing whether each raw value's nearest point comes from a table made first (as
// calls of kGearTableFrom samples or more do) or from a search per sample.
void GearsWithHold(const GearCalibration& points, const int16_t* raw, float* out, uint32_t count, float scale,
                   float offset, bool useTable);
inline constexpr uint32_t kGearTableFrom = 1u << 16;

}  // namespace drk_sensors
