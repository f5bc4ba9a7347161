#include "parsers/drk/sensors/smoothing.h"

#include <array>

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
  // The output takes the place of the input as it is made: the inputs the taps still need are
  // kept in a ring, and the match of every lag is summed as each output comes, in the same order
  // as a pass over a copy would sum it.
  std::array<float, kTaps> recent{};  // input i at i % kTaps
  std::array<float, kTaps> match{};
  const auto input = [&recent](size_t i) { return recent[i % kTaps]; };
  for (size_t i = 0; i < count; ++i) {
    recent[i % kTaps] = x[i];
    float w = x[i];
    if (i >= kTaps) {
      float sum = 0.0f;
      for (size_t k = 0; k < kTaps; ++k) sum += input(i - k) * c[k];
      w = sum;
    }
    x[i] = w;
    for (size_t f = 0; f < kTaps && f <= i; ++f) {
      if (i - f + kTaps < count) match[f] += w * input(i - f);
    }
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
