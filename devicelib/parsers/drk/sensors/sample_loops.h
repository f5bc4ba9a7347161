#pragma once
// The per-sample loops of the raw conversions: the type is decided once per call and the loop
// body is a small function of the raw value that the compiler can inline (and vectorise).
#include <cstdint>
#include <vector>

#include "parsers/drk/sensors/raw_conversion.h"

namespace drk_sensors {

// Every output is f(raw) x scale + offset; no-data raw values give 0.
template <typename F>
void ConvertWithNoData(const int16_t* raw, float* out, uint32_t count, float scale, float offset, F f) {
  for (uint32_t i = 0; i < count; ++i) out[i] = IsNoDataRaw(raw[i]) ? 0.0f : f(raw[i]) * scale + offset;
}

// Every raw value is converted, the no-data ones included.
template <typename F>
void ConvertEvery(const int16_t* raw, float* out, uint32_t count, float scale, float offset, F f) {
  for (uint32_t i = 0; i < count; ++i) out[i] = f(raw[i]) * scale + offset;
}

// Long measures of a costly formula read a table of all 65536 results instead; the table holds
// exactly what the loop would compute, so the two roads give the same values.
inline constexpr uint32_t kLookupTableFrom = 1u << 17;

template <typename F>
void ConvertByLookup(const int16_t* raw, float* out, uint32_t count, float scale, float offset, F f) {
  if (count < kLookupTableFrom) {
    ConvertWithNoData(raw, out, count, scale, offset, f);
    return;
  }
  std::vector<float> table(65536);
  for (int32_t r = -32768; r <= 32767; ++r) {
    const auto v = static_cast<int16_t>(r);
    table[static_cast<uint16_t>(v)] = IsNoDataRaw(v) ? 0.0f : f(v) * scale + offset;
  }
  for (uint32_t i = 0; i < count; ++i) out[i] = table[static_cast<uint16_t>(raw[i])];
}

inline void Fill(float* out, uint32_t count, float value) {
  for (uint32_t i = 0; i < count; ++i) out[i] = value;
}

}  // namespace drk_sensors
