#include "parsers/drk/loader/speed_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
    if (k >= n) {
      // Only the last n - 1 samples of a longer stretch can start a short one.
      uint32_t end = b + k;
      while (end < count && series[end] == value) ++end;
      b = end - (n - 1);
      continue;
    }
    if (k < 2) {
      ++b;
      continue;
    }
    const float next = series[b + k];
    for (uint32_t j = 1; j < k; ++j)
      series[b + j] = value + static_cast<float>(j) * (next - value) / static_cast<float>(k);
    b += k;
  }
}

namespace {

// The series as integers on one binary scale, so that a window's sum slides exactly; empty when
// a value is not finite or too fine to fit the scale beside the largest.
std::vector<int64_t> OnOneScale(const float* series, uint32_t count, uint32_t window, int& scale) {
  int largest = std::numeric_limits<int>::min();
  for (uint32_t i = 0; i < count; ++i) {
    if (!std::isfinite(series[i])) return {};
    if (series[i] != 0) largest = std::max(largest, std::ilogb(series[i]) + 1);
  }
  std::vector<int64_t> scaled(count, 0);
  if (largest == std::numeric_limits<int>::min()) return scaled;
  int windowBits = 0;
  while ((uint64_t{1} << windowBits) < window) ++windowBits;
  scale = 62 - windowBits - largest;
  for (uint32_t i = 0; i < count; ++i) {
    if (series[i] == 0) continue;
    int exponent = 0;
    const auto mantissa = static_cast<int64_t>(std::ldexp(std::frexp(series[i], &exponent), 24));
    const int shift = exponent - 24 + scale;
    if (shift >= 0) {
      scaled[i] = mantissa * (int64_t{1} << shift);
    } else if (shift > -40 && mantissa % (int64_t{1} << -shift) == 0) {
      scaled[i] = mantissa / (int64_t{1} << -shift);
    } else {
      return {};
    }
  }
  return scaled;
}

}  // namespace

void MovingAverage(float* series, uint32_t count, uint32_t k) {
  if (!series || count < k + 2) return;
  const auto window = static_cast<uint32_t>(2 * uint64_t{k} + 1);
  int scale = 0;
  const std::vector<int64_t> scaled = OnOneScale(series, count, window, scale);
  if (!scaled.empty()) {
    // Exact sums round once, as a fresh double sum of each window does whenever it is exact.
    int64_t sum = 0;
    for (uint32_t j = 0; j < window && j < count; ++j) sum += scaled[j];
    for (uint64_t i = k; i + k < count; ++i) {
      series[i] = static_cast<float>(std::ldexp(static_cast<double>(sum), -scale) / window);
      if (i + k + 1 < count) sum += scaled[i + k + 1] - scaled[i - k];
    }
    return;
  }
  const std::vector<float> copy(series, series + count);
  for (uint64_t i = k; i + k < count; ++i) {
    double sum = 0;
    for (uint64_t j = i - k; j <= i + k; ++j) sum += copy[j];
    series[i] = static_cast<float>(sum / window);
  }
}
