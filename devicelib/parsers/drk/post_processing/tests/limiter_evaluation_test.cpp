// The engine-limiter count on plain series: arming by a small step over the limit, the window
// of pts_number samples, a value at the limit, spikes, and windows too long to allocate.
#include <gtest/gtest.h>

#include <vector>

#include "parsers/drk/post_processing/limiter_evaluation.h"

using namespace drk_post;

namespace {

struct Counted {
  std::optional<float> seconds;
  std::vector<float> series;
};

// The engine speed at 20 ms per sample; the count uses the same period.
Counted Count(const std::vector<float>& engine, float limiter = 9000, uint32_t points = 4,
              float threshold = 2000) {
  std::vector<float> speed = engine;
  Counted c;
  c.series.assign(engine.size(), -1.0f);
  FmiLimiterSettings s;
  s.limiter = limiter;
  s.ptsNumber = points;
  s.threshold = threshold;
  const MeasureSeries in{speed.data(), static_cast<uint32_t>(speed.size()), 20};
  const MeasureSeries out{c.series.data(), static_cast<uint32_t>(c.series.size()), 20};
  c.seconds = CountOverLimiter(in, out, 0, 20 * engine.size(), s);
  return c;
}

std::vector<float> Stretch(std::initializer_list<std::pair<size_t, float>> parts) {
  std::vector<float> v;
  for (const auto& [n, value] : parts) v.insert(v.end(), n, value);
  return v;
}

}  // namespace

TEST(LimiterEvaluation, CountsAfterTheWindowIsFull) {
  struct Case {
    const char* what;
    std::vector<float> engine;
    float limiter;
    uint32_t points;
    float seconds;
  };
  const std::vector<Case> cases = {
      {"10 armed samples with 4 points count 7: 0.14 s", Stretch({{5, 8500}, {10, 9500}, {5, 8500}}), 9000, 4,
       0.14f},
      {"a value equal to the limit counts as under", Stretch({{5, 8500}, {10, 9000}, {5, 8500}}), 9000, 4, 0},
      {"a spike over the threshold does not arm", Stretch({{5, 6000}, {10, 9500}, {5, 8500}}), 9000, 4, 0},
      {"after a spike the count waits for a drop and a small rise",
       Stretch({{5, 6000}, {10, 9500}, {1, 9000}, {6, 9500}}), 9000, 4, 0.06f},
      {"a longer window counts fewer", Stretch({{5, 8500}, {10, 9500}}), 9000, 8, 0.06f},
      {"two stretches add up", Stretch({{3, 8500}, {5, 9500}, {3, 8500}, {5, 9500}}), 9000, 3, 0.12f},
  };
  for (const Case& c : cases) {
    const Counted counted = Count(c.engine, c.limiter, c.points);
    ASSERT_TRUE(counted.seconds) << c.what;
    EXPECT_NEAR(*counted.seconds, c.seconds, 1e-5f) << c.what;
    EXPECT_EQ(counted.series.back(), *counted.seconds) << c.what;
  }
}

TEST(LimiterEvaluation, TheSeriesRunsUpWithTheCount) {
  const Counted c = Count(Stretch({{5, 8500}, {10, 9500}, {5, 8500}}));
  // Samples 5..14 are over; with 4 points the count starts at sample 8.
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(c.series[k], 0) << k;
  EXPECT_NEAR(c.series[8], 0.02f, 1e-6f);
  EXPECT_NEAR(c.series[14], 0.14f, 1e-6f);
  EXPECT_EQ(c.series[19], c.series[14]);
}

TEST(LimiterEvaluation, ANegativeLimitCountsTheZerosBeforeTheRun) {
  // The window starts as zeros, which lie above a negative limit.
  const Counted c = Count({1, 1, 1, 1}, -1, 3, 2000);
  ASSERT_TRUE(c.seconds);
  EXPECT_EQ(c.series[0], 0);  // a first sample over the limit arms only from at or under it
  EXPECT_EQ(*c.seconds, 0);
}

TEST(LimiterEvaluation, AWindowTooLongToAllocateIsRefused) {
  EXPECT_FALSE(Count({9500, 9500}, 9000, kLargestLimiterWindow + 1).seconds);
  EXPECT_FALSE(Count({9500, 9500}, 9000, 0xFFFFFFFFu).seconds);
  EXPECT_TRUE(Count({9500, 9500}, 9000, kLargestLimiterWindow).seconds);
}

TEST(LimiterEvaluation, ARunLongerThanTheSeriesCountsOnOverItsLastValue) {
  // 10 samples at 20 ms: 8500, then 9500 from sample 4 on, crossing by less than the threshold.
  std::vector<float> engine(10, 9500), out(10, -1);
  for (size_t k = 0; k < 4; ++k) engine[k] = 8500;
  FmiLimiterSettings s;
  s.limiter = 9000;
  s.ptsNumber = 4;
  s.threshold = 2000;
  const MeasureSeries in{engine.data(), 10, 20};
  const MeasureSeries series{out.data(), 10, 20};
  struct Case {
    const char* what;
    uint64_t runMs;
    float seconds;
  };
  const Case cases[] = {
      // Counted from sample 7, when four in a row lie above: samples 7 to 9.
      {"the series' length", 200, 0.06f},
      // Five more steps over the last value, past the series' end.
      {"100 ms longer", 300, 0.16f},
      // A run of 2^40 ms would be 5e10 steps: it is counted for the series' length again.
      {"2^40 ms", uint64_t{1} << 40, 0.26f},
  };
  for (const Case& c : cases) {
    const auto seconds = CountOverLimiter(in, series, 0, c.runMs, s);
    ASSERT_TRUE(seconds) << c.what;
    EXPECT_NEAR(*seconds, c.seconds, 1e-5f) << c.what;
    // Only the series' own samples are written.
    EXPECT_NEAR(out[9], 0.06f, 1e-5f) << c.what;
  }
}
