#include "parsers/drk/sensors/smoothing.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr size_t kTaps = 13;
constexpr float kKernelSum = 1.0375574f;

// The kernel divided by its sum, so that a constant series keeps its value.
const std::array<float, kTaps>& Kernel() {
  static const std::array<float, kTaps> kernel = [] {
    std::array<float, kTaps> k = {0.00424066f,  0.02649283f, 0.017651847f, -0.07147145f, -0.03242356f,
                                  0.3044619f,   0.53965306f, 0.3044619f,   -0.03242356f, -0.07147145f,
                                  0.017651847f, 0.02649283f, 0.00424066f};
    for (float& c : k) c /= kKernelSum;
    return k;
  }();
  return kernel;
}

}  // namespace

void PhaseCompensatedSmoothing(float* x, size_t count) {
  if (x == nullptr || count < kTaps + 2) return;
  const std::array<float, kTaps>& c = Kernel();
  // The output takes the place of the input as it is made, a block at a time: each block's
  // inputs are kept aside, after the last inputs of the block before, which its first taps
  // still need. The match of every lag is summed over the outputs in order, as a pass over a
  // copy would sum it.
  constexpr size_t kHistory = kTaps - 1;
  constexpr size_t kBlock = 4096;
  std::array<float, kHistory + kBlock> kept{};
  std::array<float, kTaps> match{};
  // Away from the ends of the series every lag has its input.
  const size_t allLagsFrom = kTaps - 1, allLagsTo = count - kTaps;
  for (size_t begin = 0; begin < count; begin += kBlock) {
    const size_t n = std::min(kBlock, count - begin);
    std::copy(x + begin, x + begin + n, kept.begin() + kHistory);
    // The input at begin + j, for j from -kHistory on.
    const auto input = [&kept](std::ptrdiff_t j) {
      return kept[static_cast<size_t>(j + std::ptrdiff_t{kHistory})];
    };
    // Several outputs at a time, each summed over its taps in order: their sums run side by side.
    constexpr size_t kLanes = 8;
    const size_t end = begin + n;
    size_t at = std::max(begin, kTaps);
    for (; at + kLanes <= end; at += kLanes) {
      const auto j = static_cast<std::ptrdiff_t>(at - begin);
      std::array<float, kLanes> sum{};
      for (size_t k = 0; k < kTaps; ++k)
        for (size_t l = 0; l < kLanes; ++l)
          sum[l] += input(j + static_cast<std::ptrdiff_t>(l) - static_cast<std::ptrdiff_t>(k)) * c[k];
      std::copy(sum.begin(), sum.end(), x + at);
    }
    for (; at < end; ++at) {
      const auto j = static_cast<std::ptrdiff_t>(at - begin);
      float sum = 0.0f;
      for (size_t k = 0; k < kTaps; ++k) sum += input(j - static_cast<std::ptrdiff_t>(k)) * c[k];
      x[at] = sum;
    }
    // Output i matches lag f with input i - f while input i - f + kTaps exists. Every lag's
    // sum goes on at each output, so the thirteen run side by side; between allLagsFrom and
    // allLagsTo the fixed count of lags is what lets them.
    for (size_t i = begin; i < end; ++i) {
      const auto j = static_cast<std::ptrdiff_t>(i - begin);
      const auto matchLags = [&](size_t fromLag, size_t toLag) {
        for (size_t f = fromLag; f < toLag; ++f) match[f] += x[i] * input(j - static_cast<std::ptrdiff_t>(f));
      };
      if (i >= allLagsFrom && i < allLagsTo)
        matchLags(0, kTaps);
      else
        matchLags(i >= allLagsTo ? i - allLagsTo + 1 : 0, std::min(i + 1, kTaps));
    }
    if (n == kBlock) std::copy(kept.end() - kHistory, kept.end(), kept.begin());
  }
  // The lag whose shifted output best matches the input: the first strict maximum above 0.
  size_t lag = 0;
  bool chosen = false;
  float best = 0.0f;
  for (size_t f = 0; f < kTaps; ++f) {
    const float s = match[f];
    if (s > 0.0f && (!chosen || s > best)) {
      best = s;
      lag = f;
      chosen = true;
    }
  }
  if (chosen && lag >= 1) {
    for (size_t i = 0; i + lag < count; ++i) x[i] = x[i + lag];
    for (size_t i = count - lag; i < count; ++i) x[i] = x[count - lag - 1];
  }
}
