#pragma once
// The per-sample loops of the raw conversions: the type is decided once per call and the loop
// body is a small function of the raw value that the compiler can inline (and vectorise).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#include "parsers/drk/sensors/raw_conversion.h"

namespace drk_sensors {

// out[i] = g(raw[i]). The samples go in blocks of a fixed length over pointers that alias
// nothing, which the compiler vectorises where it would not vectorise the plain loop.
template <typename G>
void ForEachSample(const int16_t* raw, float* out, uint32_t count, G g) {
  constexpr uint32_t kBlock = 256;
  uint32_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    const int16_t* __restrict r = raw + i;
    float* __restrict o = out + i;
    for (uint32_t k = 0; k < kBlock; ++k) o[k] = g(r[k]);
  }
  for (; i < count; ++i) out[i] = g(raw[i]);
}

// v, or 0 for a no-data raw value; a mask rather than a branch, so that the loops vectorise.
inline float MeasuredOrZero(int16_t raw, float v) {
  const uint32_t keep = 0u - static_cast<uint32_t>(!IsNoDataRaw(raw));
  return std::bit_cast<float>(std::bit_cast<uint32_t>(v) & keep);
}

// g gives the whole result; no-data raw values give 0.
template <typename G>
void ForEachMeasured(const int16_t* raw, float* out, uint32_t count, G g) {
  ForEachSample(raw, out, count, [g](int16_t r) { return MeasuredOrZero(r, g(r)); });
}

// Every output is f(raw) x scale + offset; no-data raw values give 0.
template <typename F>
void ConvertWithNoData(const int16_t* raw, float* out, uint32_t count, float scale, float offset, F f) {
  ForEachMeasured(raw, out, count, [=](int16_t r) { return f(r) * scale + offset; });
}

// Every raw value is converted, the no-data ones included.
template <typename F>
void ConvertEvery(const int16_t* raw, float* out, uint32_t count, float scale, float offset, F f) {
  ForEachSample(raw, out, count, [=](int16_t r) { return f(r) * scale + offset; });
}

// The smallest and largest raw value; blocks as above, so that the search vectorises.
inline void RawRange(const int16_t* raw, uint32_t count, int16_t& lo, int16_t& hi) {
  constexpr uint32_t kBlock = 256;
  uint32_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    const int16_t* __restrict r = raw + i;
    int16_t blockLo = 32767;
    int16_t blockHi = -32768;
    for (uint32_t k = 0; k < kBlock; ++k) {
      blockLo = std::min(blockLo, r[k]);
      blockHi = std::max(blockHi, r[k]);
    }
    lo = std::min(lo, blockLo);
    hi = std::max(hi, blockHi);
  }
  for (; i < count; ++i) {
    lo = std::min(lo, raw[i]);
    hi = std::max(hi, raw[i]);
  }
}

// A measure of a costly formula whose raw values span a range at most a quarter of its length
// reads a table of the results over that range instead; the table holds exactly what the loop
// would compute, so the two roads give the same values.
inline constexpr uint32_t kSamplesPerTableEntry = 4;

template <typename F>
void ConvertByLookup(const int16_t* raw, float* out, uint32_t count, float scale, float offset, F f) {
  int16_t lo = 32767;
  int16_t hi = -32768;
  RawRange(raw, count, lo, hi);
  const uint32_t span = count == 0 ? 0 : static_cast<uint32_t>(hi - lo) + 1;
  std::vector<float> table;
  if (count >= 2 && span <= count / kSamplesPerTableEntry) {
    try {
      table.resize(span);
    } catch (const std::bad_alloc&) {
      table.clear();
    }
  }
  if (table.empty()) return ConvertWithNoData(raw, out, count, scale, offset, f);
  for (uint32_t k = 0; k < span; ++k) {
    const auto v = static_cast<int16_t>(lo + static_cast<int32_t>(k));
    table[k] = IsNoDataRaw(v) ? 0.0f : f(v) * scale + offset;
  }
  // In blocks whose pointers alias nothing: the lookups then overlap (a third faster than a
  // plain loop over the measure).
  const float* t = table.data();
  ForEachSample(raw, out, count, [t, lo](int16_t r) { return t[static_cast<uint32_t>(r - lo)]; });
}

inline void Fill(float* out, uint32_t count, float value) {
  for (uint32_t i = 0; i < count; ++i) out[i] = value;
}

}  // namespace drk_sensors
