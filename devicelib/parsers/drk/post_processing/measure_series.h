#pragma once
// A measure's float samples as the post-processing reads them: one sample per period from the
// start of the recording, read at any time by linear interpolation.
#include <cstdint>

namespace drk_post {

struct MeasureSeries {
  float* samples = nullptr;
  uint32_t count = 0;
  uint32_t periodMs = 0;
  bool Exists() const { return samples != nullptr; }
  // Writes only inside the series.
  void Set(uint64_t index, float value) const {
    if (samples && index < count) samples[index] = value;
  }
};

// The value at t ms: 0 with fewer than 2 samples; else with j = t / P and r = t mod P, the
// samples a = min(j, n-1) and b = min(j+1, n-1) give (b - a) * r / P + a, so the series
// holds its last sample after its end.
float ValueAt(const float* samples, uint32_t count, uint32_t periodMs, uint64_t t);
inline float ValueAt(const MeasureSeries& s, uint64_t t) {
  return ValueAt(s.samples, s.count, s.periodMs, t);
}

}  // namespace drk_post
