// The two boost filters: short inputs, constants, the step response of the FIR, and the
// moving average worked out by hand.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "parsers/drk/post_processing/boost_filters.h"

using namespace drk_post;

namespace {

struct Filtered {
  std::vector<float> y;
  std::vector<float> z;
};

Filtered Apply(void (*filter)(const float*, float*, float*, size_t), const std::vector<float>& x) {
  Filtered f{std::vector<float>(x.size(), -99.0f), std::vector<float>(x.size(), -99.0f)};
  filter(x.data(), f.y.data(), f.z.data(), x.size());
  return f;
}

std::vector<float> FirstStage(const std::vector<float>& x) {
  std::vector<float> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = i == 0 ? x[0] : x[i - 1] + 0.1f * (x[i] - x[i - 1]);
  return y;
}

}  // namespace

TEST(BoostFilters, CoefficientsSumToOne) {
  const auto& w = BoostFirCoefficients();
  EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-6);
  EXPECT_EQ(w[0], 0.0003723537f);
  EXPECT_EQ(w[49], -0.0005817915f);
}

TEST(BoostFilters, OneSampleIsPassedThroughByBoth) {
  for (auto filter : {FilterBoostFir, FilterBoostAverage}) {
    const Filtered f = Apply(filter, {7.5f});
    EXPECT_EQ(f.y, std::vector<float>{7.5f});
    EXPECT_EQ(f.z, std::vector<float>{7.5f});
  }
}

TEST(BoostFilters, NothingHappensForNoSamples) {
  float x = 1, y = -1, z = -1;
  FilterBoostFir(&x, &y, &z, 0);
  FilterBoostAverage(&x, &y, &z, 0);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(z, -1);
}

TEST(BoostFilters, ThirtySamples) {
  std::vector<float> x(30);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i * i % 17);
  const std::vector<float> y = FirstStage(x);
  // Shorter than the FIR: the output is the first stage.
  const Filtered fir = Apply(FilterBoostFir, x);
  EXPECT_EQ(fir.y, y);
  EXPECT_EQ(fir.z, y);
  // The average: running means of the stage, moved 24 samples earlier, the rest repeating.
  std::vector<float> means(30);
  for (size_t i = 0; i < 30; ++i) {
    float sum = 0;
    for (size_t k = 0; k <= i; ++k) sum += y[k];
    means[i] = i == 0 ? y[0] : sum / static_cast<float>(i + 1);
  }
  const Filtered average = Apply(FilterBoostAverage, x);
  EXPECT_EQ(average.y, y);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(average.z[i], means[i + 24]) << i;
  for (size_t i = 6; i < 30; ++i) EXPECT_EQ(average.z[i], means[6 + 24 - 24]) << i;
}

TEST(BoostFilters, TheAverageOverFiftyAfterItsStart) {
  std::vector<float> x(120);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i % 5);
  const std::vector<float> y = FirstStage(x);
  const Filtered f = Apply(FilterBoostAverage, x);
  // Sample i comes from the mean of the 50 stage values ending at i + 24.
  for (size_t i = 26; i + 24 < x.size(); ++i) {
    float sum = 0;
    for (size_t k = i + 24 - 49; k <= i + 24; ++k) sum += y[k];
    EXPECT_EQ(f.z[i], sum / 50.0f) << i;
  }
  for (size_t i = x.size() - 24; i < x.size(); ++i) EXPECT_EQ(f.z[i], f.z[x.size() - 24]) << i;
}

TEST(BoostFilters, AConstantStaysConstant) {
  for (auto filter : {FilterBoostFir, FilterBoostAverage}) {
    const std::vector<float> x(200, 1500.0f);
    const Filtered f = Apply(filter, x);
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(f.y[i], 1500.0f) << i;
      EXPECT_NEAR(f.z[i], 1500.0f, 1500.0f * 1e-6f) << i;
    }
  }
}

TEST(BoostFilters, StepResponseOfTheFir) {
  std::vector<float> x(300, 0.0f);
  for (size_t i = 100; i < x.size(); ++i) x[i] = 1.0f;
  const Filtered f = Apply(FilterBoostFir, x);
  for (size_t i = 0; i <= 77; ++i) EXPECT_EQ(f.z[i], 0.0f) << i;
  EXPECT_NE(f.z[78], 0.0f);
  EXPECT_LT(f.z[78], 0.0f);  // the negative coefficients come first in time
  size_t half = 0;
  while (half < x.size() && f.z[half] < 0.5f) ++half;
  EXPECT_EQ(half, 103u);
  for (size_t i = 127; i < x.size(); ++i) EXPECT_NEAR(f.z[i], 1.0f, 0.001f) << i;
  EXPECT_GT(std::abs(f.z[126] - 1.0f), 0.001f);
  // The tail repeats the last moved value.
  for (size_t i = x.size() - 23; i < x.size(); ++i) EXPECT_EQ(f.z[i], f.z[x.size() - 23]);
}
