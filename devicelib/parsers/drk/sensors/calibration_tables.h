#pragma once
// The constant calibration tables of the table sensor types: (raw, value) points with strictly
// monotonic raw values, interpolated linearly and extrapolated along the end segments.
#include <cstdint>
#include <span>

namespace drk_sensors {

struct SCalibrationPoint {
  int32_t raw;
  int32_t value;
};

enum class CalibrationLastStep { None, Sign, DivideBy10, DivideBy1000, Times0001 };

struct SCalibrationTable {
  std::span<const SCalibrationPoint> points;
  CalibrationLastStep lastStep;
};

// The table of a sensor type (5, 81, 82, 83, 84, 85, 87, 88, 94, 97), or null.
const SCalibrationTable* FindCalibrationTable(int16_t type);

// The interpolated value of x; 0 on a segment of zero length.
float InterpolateCalibration(std::span<const SCalibrationPoint> points, float x);

// The value of a raw sample before the unit's scale and offset: interpolation, + 0.049, then
// the table's last step (type 5 works on the absolute raw value and restores the sign).
float CalibratedValue(const SCalibrationTable& table, int16_t raw);

}  // namespace drk_sensors
