#pragma once
// What the loader asks of the sensor side of a parse: sample conversion by sensor, the
// smoothing filter, value-to-raw of the early versions, and the units and display texts of a
// measure. Kept to one narrow seam so the loader does not depend on how the sensor database is
// organised.
#include <cstdint>
#include <string>

class CSensori;

namespace drk_sensors {

// Raw samples of a measure to values through its sensor code, parameters and unit field.
bool ConvertSamples(CSensori& sensors, int16_t sensorCode, const float* parameters, const char* unitField,
                    const int16_t* raw, uint32_t count, float* out);
// Raw samples of the pressure compensation measure, scaled by its two words.
void ConvertCompensation(int16_t sensorCode, const int16_t* raw, float* out, const float* parameters,
                         uint32_t count, uint32_t scaleWord, uint32_t offsetWord);
// One pass of the phase-compensated smoothing filter, in place.
void PhaseCompensatedSmoothing(float* series, uint32_t count);
// Float samples of an early-version measure to raw samples.
void ValueToRaw(CSensori* sensors, int16_t sensorCode, int16_t kind, const float* values, int16_t* raw,
                const float* parameters, uint32_t count);

struct DisplayTexts {
  std::u16string units;
  std::u16string format;
  int32_t decimals = 0;
};
// The units text, display format and decimals of a measure (sensor record bytes 111, 112 and
// 114 decide where the format comes from).
DisplayTexts MeasureTexts(CSensori* sensors, const uint8_t* measureRecord, const uint8_t* sensorRecord);

// Tell the display-text registry that a measure object appears or goes away.
void RegisterMeasureObject(const void* object);
void UnregisterMeasureObject(const void* object);

}  // namespace drk_sensors
