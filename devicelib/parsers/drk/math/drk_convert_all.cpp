// Converting every stored measure of a loaded file at once.
#include <algorithm>
#include <cstring>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/sensors/sensori.h"

void CDRK::ConvertAllMeasures() {
  if (!sensors_holder_) return;
  const int32_t stored = std::min(StoredCount(), MeasureCount());
  for (int32_t i = 0; i < stored; ++i) {
    const int16_t* raw = RawSamples(i);
    float* out = Samples(i);
    if (!raw || !out) continue;  // a header-only load, or samples outside the blocks
    const uint8_t* m = Measure(i);
    float parameters[5];
    std::memcpy(parameters, m + drk::measure::kParameters, sizeof parameters);
    // The whole field: a VT unit keeps its unit override in byte 9, after NUL bytes.
    const char* unit = reinterpret_cast<const char*>(m + drk::measure::kUnit);
    sensors_holder_->ConvertSamples(drk::Load<int16_t>(m, drk::measure::kSensorCode),
                                    DrkSensorParameters(parameters, 5),
                                    DrkUnitField(unit, drk::measure::kUnitSize), raw, SampleCount(i), out);
  }
}
