// The per-fix series, the fix rate and the fix at a time, over synthetic drives.
#include "gps/fix_series.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gps/nav_sol_samples_double.h"
#include "gps/tests/support/tracks.h"

namespace {

// A straight run with the given intervals between consecutive fixes.
std::vector<GpsFixRecord> RunWithIntervals(const std::vector<uint32_t>& intervals) {
  // A run of one fix supplies the starting clocks; each interval then advances logger time and GPS
  // time together, so no step looks like a gap between the two.
  std::vector<GpsFixRecord> fixes = StraightRun(1, 100, 10, 0);
  uint32_t t = fixes[0].LoggerTimeMs(), tow = fixes[0].ITowMs();
  for (uint32_t step : intervals) {
    t += step;
    tow += step;
    // 0.01 m north per millisecond is the same 10 m/s that the velocity states, so positions and
    // velocities agree.
    fixes.push_back(
        FixBuilder().Logger(t).Tow(tow).Week(kTrackWeek).Local(kTrackOrigin, {0, t * 0.01, 0}, {0, 10, 0}));
  }
  return fixes;
}

std::vector<uint32_t> Repeat(std::vector<uint32_t> pattern, size_t times) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

TEST(FixRate, MostFrequentIntervalSnapsToTheNominalRates) {
  struct Case {
    const char* name;
    // Intervals between neighbouring fixes in ms; n intervals make n + 1 fixes.
    std::vector<uint32_t> intervals;
    float hz;
    uint32_t periodMs;
    // The double source can answer differently: 25 ms gives 50 Hz from the one source and 25 Hz
    // from the other.
    float doubleHz;
  };
  // The commonest interval is matched to the nearest nominal period: 33 ms is 7 from 40 and 13
  // from 20, so it gives 25 Hz. Halfway, 75 ms goes to the longer period, 100. When 100 and 200 ms
  // are equally frequent the shorter one wins. Three intervals of 1000 outvote a single gap of
  // 5000.
  const Case cases[] = {
      {"10 Hz", Repeat({100}, 20), 10, 100, 10},
      {"alternating 166 and 167 ms", Repeat({166, 167}, 10), 6, 166, 6},
      {"33 ms", Repeat({33}, 20), 25, 40, 25},
      {"25 ms", Repeat({25}, 20), 50, 20, 25},
      {"midway between 100 and 50", Repeat({75}, 20), 10, 100, 10},
      {"100 and 200 ms equally often", Repeat({100, 200}, 10), 10, 100, 10},
      {"200 and 300 ms equally often", Repeat({200, 300}, 10), 6, 166, 6},
      {"1 Hz with a gap", {1000, 1000, 1000, 5000}, 1, 1000, 1},
      {"20 Hz", Repeat({50}, 20), 20, 50, 20},
  };
  for (const Case& c : cases) {
    CNavSolSamples source;
    Feed(source, RunWithIntervals(c.intervals));
    // The rate is worked out from the stored fixes, so this call has to follow the feeding.
    source.DetectSampleRate();
    EXPECT_FLOAT_EQ(source.GetSampleRate(), c.hz) << c.name;
    EXPECT_EQ(source.SamplePeriodMs(), c.periodMs) << c.name;

    CNavSolSamplesDouble doubleSource;
    for (const auto& fix : RunWithIntervals(c.intervals)) {
      GpsFixRecordDouble d{};
      d.SetLoggerTimeMs(static_cast<float>(fix.LoggerTimeMs()));
      d.SetITowMs(fix.ITowMs());
      d.bytes[14] = 3;
      // The caller's time equals the fix's own logger time, so no fix is late and the intervals
      // stay as given.
      doubleSource.AddFix(uint64_t{fix.LoggerTimeMs()} * 1000, d);
    }
    doubleSource.DetectSampleRate();
    EXPECT_FLOAT_EQ(doubleSource.GetSampleRate(), c.doubleHz) << c.name;
    EXPECT_EQ(doubleSource.SamplePeriodMs(), 100u) << c.name;  // the double source keeps its period
  }
  // A single fix has no interval to measure, so the rate set beforehand must survive the
  // detection.
  CNavSolSamples single;
  Feed(single, StraightRun(1, 100, 10, 0));
  single.SetSampleRate(4);
  single.DetectSampleRate();
  EXPECT_FLOAT_EQ(single.GetSampleRate(), 4);
}

TEST(FixSeries, StraightRunsHaveTheirHeadingSpeedAndSlope) {
  struct Case {
    double heading, speed, up, expectedHeading;
  };
  const Case cases[] = {{0, 20, 0, 0},     {90, 15, 0, 90},     {-90, 15, 0, -90},
                        {180, 30, 0, 180}, {-135, 10, 0, -135}, {45, 10, 1, 45}};
  for (const Case& c : cases) {
    CNavSolSamples source;
    Feed(source, StraightRun(30, 100, c.speed, c.heading, c.up));
    source.ComputeDerivedSeries();
    const GpsFixSeries& s = source.Series();
    // Stops the test on a wrong length, since the loop below indexes the series up to 29.
    ASSERT_EQ(s.fixTimesUs.size(), 30u);
    for (size_t k = 0; k < 30; ++k) {
      const GpsFixDynamics& d = s.fixDynamics[k];
      // 180 and -180 degrees are the same direction and a tiny east component decides the sign, so
      // due south is compared by size only; the next check covers the sign of the other headings.
      EXPECT_NEAR(std::fabs(d.heading), std::fabs(c.expectedHeading), 0.1) << c.heading;
      if (std::fabs(c.expectedHeading) < 179) {
        EXPECT_NEAR(d.heading, c.expectedHeading, 0.1) << c.heading;
      }
      EXPECT_NEAR(d.speed3d, std::hypot(c.speed, c.up), 0.01) << c.heading;
      EXPECT_NEAR(d.horizontalSpeed, c.speed, 0.01) << c.heading;
      // Climbing 1 m/s at 10 m/s over the ground gives atan(0.1), about 5.7 degrees.
      EXPECT_NEAR(d.slope, std::atan2(c.up, c.speed) * kRadToDeg, 0.1) << c.heading;
      EXPECT_EQ(s.fixTimesUs[k], 1000000u + 100000u * k);
      EXPECT_DOUBLE_EQ(s.fixTimesS[k], (1000 + 100.0 * k) * 0.001);
      // Fixes are 0.1 s apart, so 1 m/s upwards adds 0.1 m per fix; the tolerance leaves room for
      // positions stored in whole centimetres.
      EXPECT_NEAR(s.geodeticPositions[k].height, kTrackOrigin.height + c.up * 0.1 * k, 0.02);
      EXPECT_DOUBLE_EQ(s.fixQualities[k].pAccM, 1.5);
      EXPECT_DOUBLE_EQ(s.fixQualities[k].numSv, 9);
      // Up is the distance from the Earth's centre, not from the reference point.
      EXPECT_GT(s.enuPositionsM[k].z, 6.3e6);
    }
    EXPECT_NEAR(s.geodeticPositions[0].latitude, kTrackOrigin.latitude, 1e-6);
    EXPECT_NEAR(source.GetReferencePoint().latitude, kTrackOrigin.latitude, 0.001);
  }
}

TEST(FixSeries, SlopesAreNegatedOnlyWhenMostHeightChangesContradictThem) {
  // Climbing by height while the vertical velocity says descending.
  std::vector<GpsFixRecord> climbing;
  // Height grows by 0.5 m every 0.1 s, which is +5 m/s, against a stated -5 m/s. The velocity
  // alone would give slopes near -14 degrees, and the heights outvote it.
  for (uint32_t i = 0; i < 20; ++i) {
    climbing.push_back(FixBuilder()
                           .Logger(1000 + 100 * i)
                           .Tow(kTrackTow + 100 * i)
                           .Week(kTrackWeek)
                           .Local(kTrackOrigin, {0, 2.0 * i, 0.5 * i}, {0, 20, -5}));
  }
  CNavSolSamples wrongSign;
  Feed(wrongSign, climbing);
  wrongSign.ComputeDerivedSeries();
  for (const auto& d : wrongSign.Series().fixDynamics) EXPECT_GT(d.slope, 0);

  // Four fixes: the last two height changes disagree, which is exactly half of them.
  std::vector<GpsFixRecord> half;
  const double heights[] = {0, 1, 2, 3};
  for (uint32_t i = 0; i < 4; ++i) {
    half.push_back(FixBuilder()
                       .Logger(1000 + 100 * i)
                       .Tow(kTrackTow + 100 * i)
                       .Week(kTrackWeek)
                       .Local(kTrackOrigin, {0, 2.0 * i, heights[i]}, {0, 20, -5}));
  }
  CNavSolSamples balanced;
  Feed(balanced, half);
  balanced.ComputeDerivedSeries();
  // Two disagreements among four fixes are not more than half, so the slopes keep the sign of the
  // velocity.
  for (const auto& d : balanced.Series().fixDynamics) EXPECT_LT(d.slope, 0);
}

TEST(FixSeries, OnlyValidFixesAndNothingWhenThereAreNone) {
  std::vector<GpsFixRecord> fixes = StraightRun(6, 100, 10, 0);
  // Byte 14 is the fix type. Both 0 and 7 count as invalid.
  fixes[2].bytes[14] = 0;
  fixes[4].bytes[14] = 7;
  CNavSolSamples source;
  Feed(source, fixes);
  source.ComputeDerivedSeries();
  EXPECT_EQ(source.ValidFixCount(), 4u);
  // Invalid fixes leave no placeholder, so an index into the series is not an index into the
  // stored fixes: entry 2 here is fix 3.
  EXPECT_EQ(source.Series().fixTimesUs, (std::vector<uint64_t>{1000000, 1100000, 1300000, 1500000}));
  EXPECT_EQ(source.Series().fixAccelerations.size(), 4u);

  for (auto& fix : fixes) fix.bytes[14] = 0;
  CNavSolSamples invalid;
  Feed(invalid, fixes);
  invalid.ComputeDerivedSeries();
  EXPECT_EQ(invalid.ValidFixCount(), 0u);
  EXPECT_TRUE(invalid.Series().fixTimesUs.empty());
  EXPECT_TRUE(invalid.Series().fixDynamics.empty());
  // With no valid fix there is nothing to average and the mean is NaN, so ValidFixCount has to be
  // looked at first.
  EXPECT_TRUE(std::isnan(invalid.GetMeanPosition().ecef.x));
  EXPECT_DOUBLE_EQ(invalid.GetReferencePoint().ecef.x, -0.005);
}

TEST(FixSeries, HeadingFromVelocity) {
  // East comes first and north second, with angles clockwise from north: (0, -3) points south and
  // gives 180. Standing still answers 0.
  EXPECT_EQ(HeadingFromVelocity(0, 0), 0);
  EXPECT_NEAR(HeadingFromVelocity(1, 1), 45, 1e-12);
  EXPECT_NEAR(HeadingFromVelocity(-1, -1), -135, 1e-12);
  EXPECT_NEAR(HeadingFromVelocity(0, -3), 180, 1e-12);
  // A speed of zero answers 0 whatever the velocity components say.
  EXPECT_EQ(HeadingFromVelocityAndSpeed(1, 1, 0), 0);
  // The horizontal part is hypot(3, 4) = 5, equal to the vertical 5, hence 45 degrees.
  EXPECT_NEAR(SlopeFromVector({3, 4, 5}), 45, 1e-12);
  EXPECT_NEAR(SlopeFromVerticalAndSpeed(-1, 1), -45, 1e-12);
}

TEST(FixSeries, FixAtATimeIsTheLatestAtOrBefore) {
  const std::vector<GpsFixRecord> fixes = StraightRun(5, 100, 10, 0);  // 1000 ... 1400 ms
  auto at = [&](uint64_t us) { return FindFixAtTime(fixes.data(), fixes.size(), us).LoggerTimeMs(); };
  // A time before the first fix answers the first fix, not an empty one.
  EXPECT_EQ(at(0), 1000u);
  EXPECT_EQ(at(1000000), 1000u);
  EXPECT_EQ(at(1250000), 1200u);
  EXPECT_EQ(at(1300000), 1300u);
  // One microsecond short of 1400 ms must still give 1300, so the time may not be rounded to
  // milliseconds.
  EXPECT_EQ(at(1399999), 1300u);
  EXPECT_EQ(at(9000000), 1400u);
  // A null array answers an empty fix even though the count says 3.
  EXPECT_EQ(FindFixAtTime(nullptr, 3, 0).LoggerTimeMs(), 0u);
  std::vector<GpsFixRecord> endsAtZero = fixes;
  // The last fix now breaks the time order. A shortcut that looked only at its time would return
  // it for 1250000 us.
  endsAtZero.back().SetLoggerTimeMs(0);
  EXPECT_EQ(FindFixAtTime(endsAtZero.data(), endsAtZero.size(), 1250000).LoggerTimeMs(), 1200u);
  EXPECT_EQ(FindFixAtTime(endsAtZero.data(), endsAtZero.size(), 5).LoggerTimeMs(), 1000u);
}

TEST(FixSeries, DoubleSourceSeriesWithTheFilter) {
  CNavSolSamplesDouble source;
  source.SetAccelerationFilter(true);
  for (const auto& fix : Circle(40, 100, 50, 20)) {
    GpsFixRecordDouble d{};
    d.SetLoggerTimeMs(static_cast<float>(fix.LoggerTimeMs()));
    d.SetITowMs(fix.ITowMs());
    d.SetGpsWeek(fix.GpsWeek());
    d.bytes[14] = 3;
    for (int axis = 0; axis < 3; ++axis) {
      // Both layouts start the position at byte 16, but the double one takes 8 bytes per axis,
      // which moves the velocity from 32 to 44. The numbers are only widened and stay in
      // centimetres.
      d.Write(16 + 8 * axis, static_cast<double>(fix.Read<int32_t>(16 + 4 * axis)));
      d.Write(44 + 8 * axis, static_cast<double>(fix.Read<int32_t>(32 + 4 * axis)));
    }
    d.bytes[72] = 9;
    source.AddFix(uint64_t{fix.LoggerTimeMs()} * 1000, d);
  }
  source.ComputeDerivedSeries();
  const GpsFixSeries& s = source.Series();
  ASSERT_EQ(s.fixAccelerations.size(), 40u);
  for (size_t k = 2; k + 2 < 40; ++k) {
    // 20 m/s on a radius of 50 m is 0.4 rad/s, or 22.918 deg/s, and 20 * 20 / 50 = 8 m/s2 is 0.816
    // g. Two fixes at each end are left out of the check.
    EXPECT_NEAR(s.fixAccelerations[k].gyro, 22.918, 0.2) << k;
    EXPECT_NEAR(s.fixAccelerations[k].lateral, 0.816, 0.02) << k;
  }
  std::vector<GpsDerivedSample> samples;
  source.GetDerivedSamples(samples);
  EXPECT_EQ(samples.size(), 40u);
}

}  // namespace
