// The GPS channel table and the resampled channels of a source.
#include "gps/gps_channel_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gps/gps_radius.h"
#include "gps/tests/support/tracks.h"
#include "units/unit_conversion.h"

namespace {

struct Grid {
  std::vector<GpsFloatChannel> floats;
  std::vector<GpsDoubleChannel> doubles;
  std::vector<uint64_t> times;
  // Both lookups are bounds-checked, so a missing channel or a grid that is too short throws and
  // fails the test instead of reading past the end.
  float at(size_t channel, size_t j) const { return floats.at(channel).samples.at(j); }
};

// Times are in microseconds. Tests that pass 0 for both start and end get the whole span of the
// fixes: 300 fixes 100 ms apart come back as 300 grid points.
Grid Resample(CGPSSamples& source, uint64_t period, uint64_t start, uint64_t end) {
  Grid grid;
  source.ComputeChannels(period, start, end, grid.floats, grid.doubles, grid.times);
  return grid;
}

TEST(GpsChannelTable, FifteenFixedRowsFoundByTheirExactName) {
  const auto& rows = GetGpsChannelTable();
  ASSERT_EQ(rows.size(), 15u);
  const GpsChannelInfo* speed = FindGpsChannelInfo(u"GPS Speed");
  ASSERT_EQ(speed, &rows[2]);
  EXPECT_EQ(speed->units, u"m/s");
  EXPECT_EQ(speed->code, 688144u);
  EXPECT_EQ(speed->offset, 36u);
  // quantity 16, object 0, position 21 in the code's layout
  EXPECT_EQ(speed->code & 0x7f, 16u);
  // 688144 is 21 * 32768 + 16, so the low seven bits give 16, the five bits from bit 15 give 21,
  // and the bits between them are zero.
  EXPECT_EQ((speed->code >> 15) & 0x1f, 21u);
  EXPECT_EQ(FindGpsChannelInfo(u"GPS Nsat")->flags, 512u);
  EXPECT_EQ(FindGpsChannelInfo(u"GPS Nsat")->dataType, 5);
  EXPECT_EQ(FindGpsChannelInfo(u"GPS Latitude")->subType, 1);
  EXPECT_EQ(FindGpsChannelInfo(u"GPS Masterclock")->units, u"");
  // Wrong case, a trailing space and an appended unit each miss, so the lookup neither trims nor
  // folds its argument, and an empty name finds no row.
  for (const char16_t* miss : {u"gps speed", u"GPS Speed ", u"GPS Speed m/s", u""}) {
    EXPECT_EQ(FindGpsChannelInfo(miss), nullptr);
  }
  EXPECT_EQ(GpsFloatChannelName(11), "");
  EXPECT_EQ(GpsDoubleChannelName(2), "");
  EXPECT_EQ(GpsFloatChannelName(10), "GPS Radius");
}

TEST(GpsChannelTable, DeclaringKeepsValuesAndLeavesListsOfAnotherSizeAlone) {
  std::vector<GpsFloatChannel> floats;
  std::vector<GpsDoubleChannel> doubles;
  DeclareGpsChannels(nullptr, floats, doubles);
  ASSERT_EQ(floats.size(), 13u);
  ASSERT_EQ(doubles.size(), 2u);
  // The last two of the 13 float entries have no table row. Code that walks the list has to test
  // info before using it, as the loop over grid.floats further down does.
  EXPECT_EQ(floats[11].info, nullptr);
  EXPECT_EQ(floats[12].info, nullptr);
  EXPECT_EQ(floats[10].rangeLow, -10000);
  EXPECT_EQ(doubles[1].rangeHigh, 180);
  floats[0].samples = {1, 2};
  floats[0].observedMax = 2;
  floats[0].rangeHigh = 7;
  // Declaring again puts the range back to the table's value, here from 7 to 320, but leaves
  // samples and observed extremes as they were.
  DeclareGpsChannels(nullptr, floats, doubles);
  EXPECT_EQ(floats[0].samples, (std::vector<float>{1, 2}));
  EXPECT_EQ(floats[0].observedMax, 2);
  EXPECT_EQ(floats[0].rangeHigh, 320);
  std::vector<GpsFloatChannel> five(5);
  DeclareGpsChannels(nullptr, five, doubles);
  EXPECT_EQ(five.size(), 5u);
  EXPECT_EQ(five[0].info, nullptr);
}

TEST(GpsChannels, OneFixGivesOneSampleAtItsTime) {
  CNavSolSamples source;
  Feed(source, StraightRun(1, 100, 20, 90));
  const Grid grid = Resample(source, 100000, 0, 0);
  EXPECT_EQ(grid.times, (std::vector<uint64_t>{1000000}));
  EXPECT_NEAR(grid.at(0, 0), 20, 0.01);
  EXPECT_NEAR(grid.at(5, 0), 90, 0.01);
  EXPECT_EQ(grid.at(10, 0), 10000);  // no turn
  EXPECT_EQ(grid.at(1, 0), 9);
  EXPECT_NEAR(grid.doubles[0].samples.at(0), kTrackOrigin.latitude, 1e-6);
}

TEST(GpsChannels, GridHoldsTheFirstFixInterpolatesAndPadsTheTail) {
  std::vector<GpsFixRecord> fixes = StraightRun(2, 200, 20, 0);  // 1.0 s and 1.2 s
  fixes[0] = FixBuilder(fixes[0]).Satellites(7);
  fixes[1] = FixBuilder(fixes[1]).Satellites(11).Local(kTrackOrigin, {0, 4, 0}, {0, 30, 0});
  CNavSolSamples source;
  Feed(source, fixes);
  const Grid grid = Resample(source, 100000, 950000, 1500000);
  // The span of 550000 us holds five whole periods and gives five points. The last two lie after
  // the second fix at 1200000 and are padding; 1450000 is still before the end, yet it is not a
  // point.
  EXPECT_EQ(grid.times, (std::vector<uint64_t>{950000, 1050000, 1150000, 1250000, 1350000}));
  for (const auto& entry : grid.floats) {
    if (entry.info) {
      EXPECT_EQ(entry.samples.size(), 5u);
    }
  }
  EXPECT_NEAR(grid.at(0, 0), 20, 0.01);
  // The speed is 20 at 1.0 s and 30 at 1.2 s, so 1.05 s is a quarter of the way (22.5) and 1.15 s
  // three quarters (27.5).
  EXPECT_NEAR(grid.at(0, 1), 22.5, 0.01);
  EXPECT_NEAR(grid.at(0, 2), 27.5, 0.01);
  // Padding repeats the last interpolated sample, 27.5, and not the 30 of the last fix.
  EXPECT_EQ(grid.at(0, 3), grid.at(0, 2));
  EXPECT_EQ(grid.at(0, 4), grid.at(0, 2));
  EXPECT_EQ(grid.at(1, 1), 7);  // the earlier fix's satellites
  EXPECT_EQ(grid.at(1, 2), 7);
  // The extremes describe the resampled values: no grid point reaches the second fix, so its 30
  // must not show up here.
  EXPECT_LE(grid.floats[0].observedMax, 27.51f);
  EXPECT_NEAR(grid.floats[0].observedMin, 20, 0.01);
  // A grid time on the second fix: its values, but the satellites of the fix before it.
  const Grid onFix = Resample(source, 100000, 1000000, 1200000);
  EXPECT_NEAR(onFix.at(0, 2), 30, 0.01);
  EXPECT_EQ(onFix.at(1, 2), 7);
}

TEST(GpsChannels, StartAfterTheLastFixGivesZeros) {
  CNavSolSamples source;
  Feed(source, StraightRun(3, 100, 20, 0));
  const Grid grid = Resample(source, 100000, 5000000, 5500000);
  EXPECT_EQ(grid.times, (std::vector<uint64_t>{5000000, 5100000, 5200000, 5300000, 5400000}));
  // No grid point lies within the fixes, so there is no sample to repeat and the padding is 0
  // instead of the last speed of 20. The loop stops at 11 because the two entries after that have
  // no table row.
  for (size_t c = 0; c < 11; ++c) EXPECT_EQ(grid.at(c, 4), 0) << c;
  EXPECT_EQ(grid.doubles[1].samples.at(0), 0);
}

TEST(GpsChannels, HeadingIsLinearStraightThroughTheSeam) {
  std::vector<GpsFixRecord> fixes;
  // These headings are two degrees apart through south, but the channel runs the long way, 358
  // degrees down through 0. A quarter of the way is 179 - 89.5 = 89.5.
  for (double heading : {179.0, -179.0}) {
    const double h = heading * kDegToRad;
    fixes.push_back(
        FixBuilder()
            .Logger(heading > 0 ? 1000 : 1200)
            .Tow(heading > 0 ? kTrackTow : kTrackTow + 200)
            .Week(kTrackWeek)
            .Local(kTrackOrigin, {0, heading > 0 ? 0.0 : -4.0, 0}, {20 * std::sin(h), 20 * std::cos(h), 0}));
  }
  CNavSolSamples source;
  Feed(source, fixes);
  const Grid grid = Resample(source, 50000, 1000000, 1200000);
  ASSERT_EQ(grid.times.size(), 5u);
  EXPECT_NEAR(grid.at(5, 2), 0, 0.05);  // not 180: a plain number between its fixes
  EXPECT_NEAR(grid.at(5, 1), 89.5, 0.05);
  EXPECT_NEAR(grid.at(5, 3), -89.5, 0.05);
}

TEST(GpsChannels, AccuraciesAreClampedToTheirDeclaredRanges) {
  std::vector<GpsFixRecord> fixes = StraightRun(2, 100, 20, 0);
  for (auto& fix : fixes) fix = FixBuilder(fix).PAcc(2500).SAcc(1200);
  CNavSolSamples source;
  Feed(source, fixes);
  const Grid grid = Resample(source, 100000, 0, 0);
  // Read as cm and cm/s, 2500 and 1200 are 25 m and 12 m/s, beyond the upper limits of 20 and 10.
  EXPECT_EQ(grid.at(8, 0), 20);
  EXPECT_EQ(grid.at(9, 1), 10);
}

TEST(GpsChannels, RadiusFromSpeedAndTurnRate) {
  const auto f = static_cast<float>(AngularVelocityUnitFactor(u"deg/s", u"rad/s"));
  // 0.5 deg/s is 0.0087266 rad/s, and 20 / 0.0087266 is 2291.8. The sign of the turn is dropped.
  EXPECT_NEAR(ChannelRadius(20, 0.5f, f), 2291.8, 0.1);
  EXPECT_NEAR(ChannelRadius(20, -0.5f, f), 2291.8, 0.1);
  // 0.1 / 0.5236 rad/s is only 0.19 and is raised to the lower limit of 1, whereas standing still
  // stays at 0.
  EXPECT_EQ(ChannelRadius(0.1f, 30, f), 1);
  EXPECT_EQ(ChannelRadius(0, 30, f), 0);
  EXPECT_EQ(ChannelRadius(20, 0, f), 10000);
  // The quotient is over a million here and is cut to 10000, the same value that stands for no
  // turn at all.
  EXPECT_EQ(ChannelRadius(20, 0.001f, f), 10000);
  EXPECT_EQ(DerivedRadius(20, 0), 10000);
  EXPECT_EQ(DerivedRadius(20, 0.0000005f), 10000);
  EXPECT_NEAR(DerivedRadius(20, -22.918f), 50, 0.01);
  EXPECT_NEAR(DerivedRadius(0.1f, 30), 0.19, 0.01);  // no lower limit here
}

TEST(GpsChannels, CircleGivesItsTurnRateLateralAndRadius) {
  CNavSolSamples source;
  Feed(source, Circle(300, 100, 50, 20));
  const Grid grid = Resample(source, 100000, 0, 0);
  ASSERT_EQ(grid.times.size(), 300u);
  // 20 m/s on a 50 m circle is 0.4 rad/s, or 22.918 deg/s, and 400 / 50 = 8 m/s2, or 0.8158 g. The
  // 30 points at either end are left out, so each checked point has many neighbours on both sides.
  for (size_t j = 30; j < 270; ++j) {
    EXPECT_NEAR(grid.at(6, j), 22.918, 0.15) << j;  // fixes carry whole cm and cm/s
    EXPECT_NEAR(grid.at(2, j), 0.8158, 0.01) << j;
    EXPECT_NEAR(grid.at(10, j), 50, 0.5) << j;
  }
}

TEST(DerivedSamples, OneRecordPerValidFixAndTheFixGrid) {
  std::vector<GpsFixRecord> fixes = StraightRun(4, 100, 20, 90);
  // Byte 14 holds the fix type; zero makes the second fix invalid. Derived samples drop it, so
  // samples[1] is the third fix, at 1.2 s.
  fixes[1].bytes[14] = 0;
  CNavSolSamples source;
  Feed(source, fixes);
  std::vector<GpsDerivedSample> samples;
  source.GetDerivedSamples(samples);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[1].loggerTimeUs, 1200000u);
  EXPECT_EQ(samples[1].gpsTimeMs, 2300ull * 604800000 + kTrackTow + 200);
  EXPECT_NEAR(samples[1].heading, 90, 0.01);
  EXPECT_EQ(samples[1].heading, samples[1].headingAgain);
  EXPECT_EQ(samples[1].posAccuracyCm, 150);
  EXPECT_FLOAT_EQ(samples[1].speedAccuracy, 0.5f);
  EXPECT_EQ(samples[1].numSv, 9);
  EXPECT_EQ(samples[1].radius, 10000);

  std::vector<GpsFixRecord> grid;
  source.ResampleFixes(50000, 900000, 1400000, grid);
  std::vector<uint32_t> times;
  for (const auto& fix : grid) times.push_back(fix.LoggerTimeMs());
  EXPECT_EQ(times, (std::vector<uint32_t>{900, 950, 1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350, 1400}));
  EXPECT_EQ(grid[0].GpsFix(), 0);  // before the first fix: empty records
  EXPECT_EQ(grid[4].GpsFix(), 0);  // the invalid fix is held like any other
  // At 1150 ms the second fix is still the latest one, so its time of week is repeated, not
  // interpolated. Unlike the derived samples, this grid keeps the invalid fix.
  EXPECT_EQ(grid[5].ITowMs(), kTrackTow + 100);
  EXPECT_EQ(grid[10].ITowMs(), kTrackTow + 300);  // the last fix is held to the end
}

}  // namespace
