/*
 * Answers the loader's sensor requests without reading any sensor, parameter or raw sample: the
 * conversions only fill the caller's buffer.
 */
#include "parsers/drk/loader/sensor_services.h"

#include <algorithm>

// Interim forms until the sensor side lands: no conversion (zeros), no smoothing, no texts.
namespace drk_sensors {

bool ConvertSamples(CSensori&, int16_t, const float*, const char*, const int16_t*, uint32_t count,
                    float* out) {
  std::fill(out, out + count, 0.0f);
  // False although out is written: all count elements are 0, so none is left uninitialised.
  return false;
}

void ConvertCompensation(int16_t, const int16_t*, float* out, const float*, uint32_t count, uint32_t,
                         uint32_t) {
  std::fill(out, out + count, 0.0f);
}

void PhaseCompensatedSmoothing(float*, uint32_t) {}

void ValueToRaw(CSensori*, int16_t, int16_t, const float*, int16_t* raw, const float*, uint32_t count) {
  std::fill(raw, raw + count, int16_t{0});
}

DisplayTexts MeasureTexts(CSensori*, const uint8_t*, const uint8_t*) {
  // Units and format are empty; decimals is 0 through its member initialiser.
  return {};
}

void RegisterMeasureObject(const void*) {}
void UnregisterMeasureObject(const void*) {}

}  // namespace drk_sensors
