#include "parsers/drk/loader/speed_steps.h"

#include <vector>

void RepairSpeedSteps(float* series, uint32_t count, uint32_t periodMs) {
  if (!series || periodMs == 0) return;
  const uint32_t n = 2000 / periodMs;
  if (n == 0 || count < n) return;
  uint32_t b = 0;
  while (b < count - n) {
    const float value = series[b];
    if (value == 0) {
      ++b;
      continue;
    }
    uint32_t k = 1;
    while (k < n && b + k < count && series[b + k] == value) ++k;
    if (k >= n || k < 2) {
      ++b;
      continue;
    }
    const float next = series[b + k];
    for (uint32_t j = 1; j < k; ++j)
      series[b + j] = value + static_cast<float>(j) * (next - value) / static_cast<float>(k);
    b += k;
  }
}

void MovingAverage(float* series, uint32_t count, uint32_t k) {
  if (!series || count < k + 2) return;
  const std::vector<float> copy(series, series + count);
  for (uint64_t i = k; i + k < count; ++i) {
    double sum = 0;
    for (uint64_t j = i - k; j <= i + k; ++j) sum += copy[j];
    series[i] = static_cast<float>(sum / (2 * k + 1));
  }
}
