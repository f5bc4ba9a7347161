// The smoothing filter against scipy.signal.lfilter (expected_smoothing.py), plus the properties
// that hold whatever the input.
#include "parsers/drk/sensors/smoothing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <span>
#include <vector>

namespace {

#ifdef DRK_SMOOTHING_EXPECTED
// Inputs and expected outputs are held as 32-bit patterns, so the test starts from exactly the
// floats the reference run used, with no decimal text in between.
struct SmoothingCase {
  const char* name;
  int lag;  // -1: no lag chosen, or too few samples
  std::span<const uint32_t> in;
  std::span<const uint32_t> out;
};
#include "expected_smoothing.inc"
#endif

std::vector<float> Floats(std::span<const uint32_t> bits) {
  std::vector<float> v;
  for (uint32_t b : bits) v.push_back(std::bit_cast<float>(b));
  return v;
}

TEST(DrkSmoothing, AgainstScipyLfilter) {
#ifndef DRK_SMOOTHING_EXPECTED
  GTEST_SKIP() << "scipy was not found when the build was configured";
#else
  for (const SmoothingCase& c : kSmoothingCases) {
    std::vector<float> x = Floats(c.in);
    const std::vector<float> want = Floats(c.out);
    PhaseCompensatedSmoothing(x.data(), x.size());
    // The tolerance grows with the largest expected magnitude but never drops below that of 1.0: a
    // peak of 500 allows an error of 0.01, while a series of tiny values still gets 2e-5.
    float scale = 1.0f;
    for (float v : want) scale = std::max(scale, std::fabs(v));
    for (size_t i = 0; i < x.size(); ++i)
      ASSERT_NEAR(x[i], want[i], 2e-5f * scale) << c.name << " sample " << i << " lag " << c.lag;
    // With a lag chosen, the last lag samples must repeat the sample before them exactly. For n =
    // 100 and lag 3, samples 97 to 99 equal sample 96.
    if (c.lag >= 1) {
      const size_t n = x.size();
      for (size_t i = n - static_cast<size_t>(c.lag); i < n; ++i) EXPECT_EQ(x[i], x[n - c.lag - 1]) << c.name;
    }
  }
#endif
}

TEST(DrkSmoothing, ShortSeriesStayAndConstantsKeepTheirValue) {
  std::vector<float> fourteen(14);
  // Squares give a curved series, from -30 up to 139, so smoothing applied to it by mistake would
  // show as a change.
  for (size_t i = 0; i < fourteen.size(); ++i) fourteen[i] = static_cast<float>(i * i) - 30.0f;
  const auto before = fourteen;
  PhaseCompensatedSmoothing(fourteen.data(), fourteen.size());
  EXPECT_EQ(fourteen, before);

  // One more sample is enough for filtering to start. The jump from 139 to 500 makes sure the last
  // value has to move.
  std::vector<float> fifteen = before;
  fifteen.push_back(500.0f);
  PhaseCompensatedSmoothing(fifteen.data(), fifteen.size());
  EXPECT_NE(fifteen.back(), 500.0f);

  for (float value : {3.5f, -120.25f, 1e6f}) {
    std::vector<float> constant(200, value);
    PhaseCompensatedSmoothing(constant.data(), constant.size());
    for (float v : constant) EXPECT_NEAR(v, value, std::fabs(value) * 1e-6f);
  }
  std::vector<float> zeros(100, 0.0f);
  PhaseCompensatedSmoothing(zeros.data(), zeros.size());
  EXPECT_EQ(zeros, std::vector<float>(100, 0.0f));
  PhaseCompensatedSmoothing(nullptr, 100);  // nothing to do, no crash
}

}  // namespace
