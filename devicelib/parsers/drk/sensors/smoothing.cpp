#include "parsers/drk/sensors/smoothing.h"

#include <array>
#include <new>
#include <vector>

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
  std::vector<float> w;
  try {
    w.assign(count, 0.0f);
  } catch (const std::bad_alloc&) {
    return;
  }
  const std::array<float, kTaps>& c = Kernel();
  for (size_t i = 0; i < kTaps; ++i) w[i] = x[i];
  for (size_t i = kTaps; i < count; ++i) {
    float sum = 0.0f;
    for (size_t k = 0; k < kTaps; ++k) sum += x[i - k] * c[k];
    w[i] = sum;
  }
  // The lag whose shifted output best matches the input: the first strict maximum above 0.
  size_t lag = 0;
  bool chosen = false;
  float best = 0.0f;
  for (size_t f = 0; f < kTaps; ++f) {
    float s = 0.0f;
    for (size_t j = 0; j + kTaps < count; ++j) s += w[j + f] * x[j];
    if (s > 0.0f && (!chosen || s > best)) {
      best = s;
      lag = f;
      chosen = true;
    }
  }
  if (chosen && lag >= 1) {
    for (size_t i = 0; i + lag < count; ++i) w[i] = w[i + lag];
    for (size_t i = count - lag; i < count; ++i) w[i] = w[count - lag - 1];
  }
  for (size_t i = 0; i < count; ++i) x[i] = w[i];
}
