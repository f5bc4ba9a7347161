#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "parsers/drk/math/sample_routines.h"

namespace {

std::vector<float> Resample(const std::vector<float>& s, int16_t d, uint32_t a, int16_t c, uint32_t n) {
  std::vector<float> out(n, -1.0f);
  ResampleSeries(s.data(), static_cast<uint32_t>(s.size()), d, a, c, out.data(), n);
  return out;
}

TEST(ResampleSeries, DownUpAndSamePeriod) {
  std::vector<float> s(100);
  std::iota(s.begin(), s.end(), 0.0f);
  // 10 ms onto 100 ms, 20 asked: 10 available values, the rest 0.
  const std::vector<float> down = Resample(s, 10, 0, 100, 20);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(down[i], 10.0f * i);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(down[i], 0.0f);
  // 100 ms onto 50 ms: each sample, then the midpoint to the next; the end holds the last.
  const std::vector<float> up = Resample({0, 2, 4}, 100, 0, 50, 7);
  EXPECT_EQ(up, (std::vector<float>{0, 1, 2, 3, 4, 4, 0}));
  // Same period: a plain copy from the first sample asked.
  EXPECT_EQ(Resample({1, 2, 3, 4}, 20, 1, 20, 4), (std::vector<float>{2, 3, 4, 0}));
}

TEST(ResampleSeries, OutOfRangeAsksGiveZeros) {
  EXPECT_EQ(Resample({1, 2, 3}, 10, 3, 10, 3), (std::vector<float>(3, 0.0f)));
  EXPECT_EQ(Resample({1, 2, 3}, 10, 99, 20, 3), (std::vector<float>(3, 0.0f)));
  EXPECT_EQ(Resample({1, 2, 3}, 10, 0, 0, 3), (std::vector<float>(3, 0.0f)));
  EXPECT_EQ(Resample({1, 2, 3}, 0, 0, 10, 3), (std::vector<float>(3, 0.0f)));
  EXPECT_EQ(Resample({1, 2, 3}, 10, 0, -5, 3), (std::vector<float>(3, 0.0f)));
  EXPECT_EQ(Resample({}, 10, 0, 10, 2), (std::vector<float>(2, 0.0f)));
}

TEST(DistanceAt, InterpolatesPer100Ms) {
  const std::vector<float> d{0, 1, 4, 6, 7};
  EXPECT_FLOAT_EQ(DistanceAt(d, 250), 4 + 0.5f * (6 - 4));
  EXPECT_FLOAT_EQ(DistanceAt(d, 0), 0.0f);
  EXPECT_FLOAT_EQ(DistanceAt(d, 100), 1.0f);
  // Past the end the fraction still comes from t mod 100, between the last two entries.
  EXPECT_FLOAT_EQ(DistanceAt(d, 10030), 6 + 0.3f * (7 - 6));
  EXPECT_EQ(DistanceAt({}, 500), 0.0f);
  const std::vector<float> one{3.5f};
  EXPECT_EQ(DistanceAt(one, 0), 3.5f);
  EXPECT_EQ(DistanceAt(one, 12345), 3.5f);
}

TEST(AnalysisWordReader, WordsSumsAndTheWindowEnd) {
  std::vector<uint8_t> window(AnalysisWordReader::kWindowSize + 65536, 0);
  window[0] = 0x34;
  window[1] = 0x12;
  AnalysisWordReader r;
  r.window = window;
  r.sum = 0x10;
  r.pendingStep = 7;
  ASSERT_EQ(r.NextWord(), 1);
  EXPECT_EQ(r.word, 0x1234);
  EXPECT_EQ(r.sum, 0x56);
  EXPECT_EQ(r.previousSum, 0x10);
  EXPECT_EQ(r.lastBytes[0], 0x34);
  EXPECT_EQ(r.position, 2u);
  r.position = AnalysisWordReader::kWindowSize;
  EXPECT_EQ(r.NextWord(), 0);
  EXPECT_EQ(r.step, 7);
  // A window shorter than its nominal size ends where its bytes end.
  const std::vector<uint8_t> shortWindow{1, 2, 3};
  AnalysisWordReader s;
  s.window = shortWindow;
  EXPECT_EQ(s.NextWord(), 1);
  EXPECT_EQ(s.NextWord(), 0);
}

}  // namespace
