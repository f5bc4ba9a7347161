#pragma once
// The two smoothing filters of the boost-limit evaluation, on caller-owned float arrays of
// length n: x in, y the first-stage output, z the filtered output. All arithmetic in float,
// sums in index order. Both do nothing when n < 1.
#include <array>
#include <cstddef>

namespace drk_post {

inline constexpr size_t kBoostFirTaps = 50;
inline constexpr size_t kBoostFirShift = 23;
inline constexpr size_t kBoostAverageLength = 50;
inline constexpr size_t kBoostAverageShift = 24;

// The 50 low-pass coefficients, oldest sample first; they sum to 1.
const std::array<float, kBoostFirTaps>& BoostFirCoefficients();

// First stage, then the 50-tap FIR over the 50 stage values before each sample, moved 23
// samples earlier to make up for its delay (the last 23 repeat the last moved value).
void FilterBoostFir(const float* x, float* y, float* z, size_t n);

// First stage, then the running mean of up to 50 stage values, moved 24 samples earlier.
void FilterBoostAverage(const float* x, float* y, float* z, size_t n);

}  // namespace drk_post
