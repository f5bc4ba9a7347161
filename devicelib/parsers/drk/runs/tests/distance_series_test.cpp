// The distance series of each reference form, its tail, its refusals and the clamp at the last
// speed sample, and the run curves.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "parsers/drk/runs/distance_series.h"

namespace {

DistanceReference Reference(const std::vector<float>& speeds, uint16_t hz) {
  DistanceReference r;
  r.samples = speeds.data();
  r.count = speeds.size();
  r.hz = hz;
  r.periodMs = static_cast<uint16_t>(1000 / hz);
  r.inverseSpeedFactor = 1 / 3.6;  // km/h
  return r;
}

TEST(DistanceSeries, TenHertzGivesOneEntryPerSampleAndTwoExtrapolated) {
  const std::vector<float> speeds(200, 36.0f);  // 10 m/s: 1 m per sample
  const std::vector<float> series = BuildDistanceSeries(Reference(speeds, 10));
  ASSERT_EQ(series.size(), 202u);
  for (size_t i = 0; i < series.size(); ++i) EXPECT_NEAR(series[i], i, 1e-3) << i;
}

TEST(DistanceSeries, AHundredHertzReferenceWritesEveryTenthSample) {
  const std::vector<float> speeds(2000, 72.0f);  // 20 m/s: 0.2 m per sample
  DistanceReference r = Reference(speeds, 100);
  r.distanceFactor = 1;
  const std::vector<float> series = BuildDistanceSeries(r);
  ASSERT_EQ(series.size(), 202u);
  EXPECT_NEAR(series[1], 2.0, 1e-4);
  EXPECT_NEAR(series[199], 398.0, 1e-3);
}

// The entries behind the integrated ones, worked out by hand: at 10 Hz the last two continue
// the line of the two before them; above 10 Hz none does, and the tail starts at the total
// (samples 1 .. n-1 summed) and rises by 0.001 an entry.
TEST(DistanceSeries, TheEndOfTheSeriesByRate) {
  struct Case {
    const char* what;
    uint16_t hz;
    std::vector<float> speeds;  // km/h
    size_t entries;
    std::vector<std::pair<size_t, double>> expected;
  };
  std::vector<float> ramp(50);
  for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = 3.6f * static_cast<float>(k);  // k m/s
  const Case cases[] = {
      // Entry j = j (j + 1) / 20 for j <= 49: 117.6 and 122.5; then 2 x 122.5 - 117.6 and
      // 2 x 127.4 - 122.5.
      {"10 Hz ramp", 10, ramp, 52, {{48, 117.6}, {49, 122.5}, {50, 127.4}, {51, 132.3}}},
      // 1 m per sample, an entry every 2 samples up to sample 198; 199 samples summed.
      {"20 Hz", 20, std::vector<float>(200, 72.0f), 102, {{99, 198.0}, {100, 199.0}, {101, 199.001}}},
      // 0.2 m per sample, an entry every 10 samples up to sample 1990; 1999 samples summed.
      {"100 Hz", 100, std::vector<float>(2000, 72.0f), 202, {{199, 398.0}, {200, 399.8}, {201, 399.801}}},
  };
  for (const Case& c : cases) {
    DistanceReference r = Reference(c.speeds, c.hz);
    const std::vector<float> series = BuildDistanceSeries(r);
    ASSERT_EQ(series.size(), c.entries) << c.what;
    for (const auto& [i, value] : c.expected) EXPECT_NEAR(series[i], value, 2e-4) << c.what << " entry " << i;
  }
}

TEST(DistanceSeries, AStandingReferenceStillRisesStrictly) {
  std::vector<float> speeds(60, 0.0f);
  for (size_t i = 0; i < 20; ++i) speeds[i] = 36.0f;  // 10 m/s for 20 s, then standing
  DistanceReference r = Reference(speeds, 1);
  const std::vector<float> series = BuildDistanceSeries(r);
  ASSERT_EQ(series.size(), 602u);
  EXPECT_NEAR(series[200], 200, 1e-3);
  // The tail starts at the total itself, then rises.
  for (size_t i = 1; i < 601; ++i) ASSERT_GT(series[i], series[i - 1]) << i;
  EXPECT_EQ(series[601], series[600]);
  EXPECT_NEAR(series[600] - series[200], 400 * 1e-4, 1e-4);

  // The device "41" form adds a millionth of a metre per step, below what a float shows here.
  r.device41 = true;
  const std::vector<float> fine = BuildDistanceSeries(r);
  ASSERT_EQ(fine.size(), 602u);
  EXPECT_NEAR(fine[600], 200, 1e-3);
  for (size_t i = 1; i < fine.size(); ++i) ASSERT_GE(fine[i], fine[i - 1]) << i;
}

TEST(DistanceSeries, AFirstLapStartingLateReadsTheLastSampleBeyondTheSeries) {
  std::vector<float> speeds(50, 36.0f);
  speeds.back() = 72.0f;
  DistanceReference r = Reference(speeds, 1);
  r.firstLapStartMs = 20000;  // steps from 3 s on fall beyond the 50 s of speed
  const std::vector<float> series = BuildDistanceSeries(r);
  ASSERT_EQ(series.size(), 502u);
  // 290 steps at 10 m/s, then 210 at the last sample's 20 m/s, each 0.1 s.
  EXPECT_NEAR(series[500], 290 + 420, 1e-2);
  EXPECT_NEAR(series[501], series[500], 1e-3);
}

TEST(DistanceSeries, TheDeviceFortyOneSecondFormTakesTheSpeedAsItIsOverEverySecond) {
  struct Case {
    const char* what;
    size_t samples;
    float speed;
    uint16_t hz;
    size_t at[2];
    double distance[2];
  };
  const Case cases[] = {
      {"1 Hz, 20 s", 20, 10.0f, 1, {10, 200}, {10, 200}},
      // 202 entries hold the first 20 seconds' tenths, but all 100 seconds the form reads (the
      // last sample held) sum to 110 m, so the series stands.
      {"5 Hz, 20 s", 100, 1.1f, 5, {200, 201}, {22, 22.11}},
  };
  for (const Case& c : cases) {
    const std::vector<float> speeds(c.samples, c.speed);
    DistanceReference r = Reference(speeds, c.hz);
    r.device41 = true;
    r.letterCode95 = true;
    r.distanceFactor = 1;
    const std::vector<float> series = BuildDistanceSeries(r);
    ASSERT_EQ(series.size(), 202u) << c.what;
    for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(series[c.at[k]], c.distance[k], 1e-3) << c.what;
  }
}

TEST(DistanceSeries, NoSeriesWithoutAUsableReferenceOrBelowAHundred) {
  const std::vector<float> one(1, 100.0f), slow(50, 36.0f), none;
  EXPECT_TRUE(BuildDistanceSeries(Reference(one, 10)).empty());
  EXPECT_TRUE(BuildDistanceSeries(Reference(none, 10)).empty());
  EXPECT_TRUE(BuildDistanceSeries(Reference(slow, 10)).empty());  // 49 m
  DistanceReference zeroPeriod = Reference(slow, 10);
  zeroPeriod.periodMs = 0;
  EXPECT_TRUE(BuildDistanceSeries(zeroPeriod).empty());
}

// A reference whose rate code has no rate reads one sample per 32 s: 320 entries a sample. With
// no rated measure to bound the span, only the entries the laps read are kept, each the value of
// the whole series, and the sum still decides over the whole series whether there is one.
TEST(DistanceSeries, WithoutASpanARateLessReferenceKeepsWhatTheLapsRead) {
  for (const auto& [form, device41, letterCode95] :
       {std::tuple{"plain", false, false}, {"device 41", true, false}, {"device 41, code 95", true, true}}) {
    SCOPED_TRACE(form);
    const std::vector<float> speeds(1000, 3.6f);  // 1 m/s: 0.1 m per entry, 32 km in all
    DistanceReference r = Reference(speeds, 1);
    r.hz = 0;
    r.periodMs = 32000;
    r.device41 = device41;
    r.letterCode95 = letterCode95;
    const std::vector<float> whole = BuildDistanceSeries(r);
    ASSERT_EQ(whole.size(), 320002u);
    r.readUpToMs = 60000;
    const std::vector<float> kept = BuildDistanceSeries(r);
    ASSERT_EQ(kept.size(), 604u);
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], whole[i]) << i;
    // The 604 kept sum to less than 100 m, the whole to more: it stands. Three samples sum to
    // less than 100 m (96 m, or 10.8 in the second form) and give none.
    const std::vector<float> fewer(3, 3.6f);
    r.samples = fewer.data();
    r.count = fewer.size();
    EXPECT_TRUE(BuildDistanceSeries(r).empty());
  }
}

TEST(RunDistanceCurve, StartsAtZeroAndClampsAtTheLastSample) {
  std::vector<float> speeds(200, 36.0f);
  const DistanceReference r = Reference(speeds, 10);
  const std::vector<float> curve = BuildRunDistanceCurve(r, 1000, 2000);
  ASSERT_EQ(curve.size(), 20u);
  for (size_t k = 0; k < curve.size(); ++k) EXPECT_NEAR(curve[k], k, 1e-4) << k;

  const std::vector<float> late = BuildRunDistanceCurve(r, 19000, 5000);  // ends 4 s after the speed
  ASSERT_EQ(late.size(), 50u);
  EXPECT_NEAR(late[49], 49, 1e-4);
}

// A run or a reference that claims far more time than the recording spans (a lap of 0xFFFFFFFF
// ms, a damaged rate) is worked out no further than the limit; what lies before it is as ever.
TEST(RunDistanceCurve, SeriesAndCurveEndAtTheRecordingsSpanOnlyForAnHourLongClaim) {
  std::vector<float> speeds(200, 36.0f);
  DistanceReference r = Reference(speeds, 10);
  const std::vector<float> whole = BuildDistanceSeries(r);
  // 20 s of speed against a recording of 10 s: a short claim, followed.
  r.spanLimitMs = 10000;
  EXPECT_EQ(BuildDistanceSeries(r), whole);
  EXPECT_EQ(BuildRunDistanceCurve(r, 10000, 5000).size(), 50u);
  // A lap of 0xFFFFFFFF ms: the curve ends with the recording.
  EXPECT_EQ(BuildRunDistanceCurve(r, 0, 0xFFFFFFFFu).size(), 100u);
  EXPECT_TRUE(BuildRunDistanceCurve(r, 10000, 0xFFFFFFFFu - 10000).empty());
  // 5000 s of speed at 1 Hz, far beyond a recording of 10 s: the series ends with it.
  std::vector<float> slow(5000, 36.0f);
  DistanceReference stretched = Reference(slow, 1);
  const std::vector<float> long_series = BuildDistanceSeries(stretched);
  stretched.spanLimitMs = 10000;
  const std::vector<float> cut = BuildDistanceSeries(stretched);
  ASSERT_EQ(cut.size(), 102u);
  // The integrated entries as in the whole series; the last one starts the rising tail.
  EXPECT_EQ(std::vector<float>(cut.begin(), cut.begin() + 101),
            std::vector<float>(long_series.begin(), long_series.begin() + 101));
}

TEST(RunDistanceCurve, ARunThatDoesNotEndAfterItsStartGetsNoCurve) {
  std::vector<float> speeds(200, 36.0f);
  const DistanceReference r = Reference(speeds, 10);
  EXPECT_TRUE(BuildRunDistanceCurve(r, 5000, 0).empty());
  EXPECT_TRUE(BuildRunDistanceCurve(r, 5000, 50).empty());  // within one period
  EXPECT_EQ(BuildRunDistanceCurve(r, 5000, 100).size(), 1u);
}

}  // namespace
