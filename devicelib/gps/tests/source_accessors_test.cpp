// Time shifts, GPS time rebuilding and the getters of the 56-byte source.
#include <gtest/gtest.h>

#include "gps/gps_time.h"
#include "gps/tests/support/tracks.h"

namespace {

// With no fixes the first time is the largest value and the last is 0, so the span reads as start
// after end.
TEST(SourceAccessors, AnEmptySourceAnswersTheDefaults) {
  CNavSolSamples source;
  EXPECT_EQ(source.GetFirstTime(), UINT64_MAX);
  EXPECT_EQ(source.GetLastTime(), 0u);
  EXPECT_EQ(source.GetGpsClockOffset(), 0);
  EXPECT_EQ(source.GetQuality(), 0);
  EXPECT_FALSE(source.HasData());
  // Both outputs start at 5 so that the zeros below prove the getter writes them even when there
  // is no fix to read.
  int16_t week = 5;
  uint32_t tow = 5;
  source.GetLastGpsTime(week, tow);
  EXPECT_EQ(week, 0);
  EXPECT_EQ(tow, 0u);
  std::tm when{};
  EXPECT_FALSE(source.GetFirstFixDateTime(when));
  EXPECT_EQ(source.RebuildGpsTime(0, 1, 1), 0u);
  std::vector<GpsFixRecord> raw;
  source.GetRawFixes(raw);
  EXPECT_TRUE(raw.empty());
  EXPECT_FLOAT_EQ(source.GetSampleRate(), 10);
}

TEST(SourceAccessors, ReceivedButNothingAcceptedStillHasData) {
  CNavSolSamples source;
  // The fix is stamped 5000 ms but handed over at time 0. It raises the received count alone, and
  // that is enough for HasData.
  source.AddFix(0, StraightRun(1, 100, 10, 0, 0, 5000)[0]);  // late, not stored
  EXPECT_EQ(source.GetFixCount(), 0u);
  EXPECT_EQ(source.GetReceivedFixCount(), 1u);
  EXPECT_TRUE(source.HasData());
}

TEST(SourceAccessors, ShiftMovesSeriesByMicrosecondsAndFixesByWholeMilliseconds) {
  CNavSolSamples source;
  Feed(source, StraightRun(3, 100, 10, 0));  // 1000, 1100, 1200 ms
  source.ComputeDerivedSeries();
  // 1500 us comes off the series exactly, 1000000 to 998500, while the records hold whole
  // milliseconds and lose just 1, from 1000 to 999.
  source.ShiftTimes(1500, 0);
  EXPECT_EQ(source.Series().fixTimesUs, (std::vector<uint64_t>{998500, 1098500, 1198500}));
  EXPECT_NEAR(source.Series().fixTimesS[0], 0.9985, 1e-12);
  EXPECT_EQ(source.AcceptedFixes()[0].LoggerTimeMs(), 999u);
  EXPECT_EQ(source.ReceivedFixes()[2].LoggerTimeMs(), 1199u);
  EXPECT_EQ(source.LastFix().LoggerTimeMs(), 1199u);
  // The import road shifts by minus the earliest sample.
  source.ShiftTimes(source.GetFirstTime(), 0);
  // Taking the first time off leaves the span of the run: three fixes 100 ms apart end at 200000
  // us.
  EXPECT_EQ(source.GetFirstTime(), 0u);
  EXPECT_EQ(source.GetLastTime(), 200000u);
}

TEST(SourceAccessors, RebuildingGpsTimeRollsOverAtTheEndOfTheWeek) {
  CNavSolSamples source;
  Feed(source, StraightRun(3, 100, 10, 0));  // 1000, 1100, 1200 ms
  // The reference puts the fixes 100 ms before, exactly at and 100 ms past the end of week 2000.
  EXPECT_EQ(source.RebuildGpsTime(1100, 2000, 604800000), 1200u);
  // A week has 604800000 ms. The fix at 1000 ms lies 100 before the reference and gets 604799900;
  // the one at 1100 sits exactly on the limit and stays in week 2000; the one at 1200 would get
  // 604800100, which becomes 100 of week 2001.
  const auto& fixes = source.AcceptedFixes();
  EXPECT_EQ(fixes[0].GpsWeek(), 2000);
  EXPECT_EQ(fixes[0].ITowMs(), 604799900u);
  EXPECT_EQ(fixes[1].GpsWeek(), 2000);
  EXPECT_EQ(fixes[1].ITowMs(), 604800000u);
  EXPECT_EQ(fixes[2].GpsWeek(), 2001);
  EXPECT_EQ(fixes[2].ITowMs(), 100u);
}

TEST(SourceAccessors, QualityRawFixesAndClockOfTheValidFixes) {
  std::vector<GpsFixRecord> fixes = StraightRun(3, 100, 10, 0);
  // The middle fix gets type 0 and the worst accuracy, so it would show in any result that counted
  // it. The mean of the other two is (150 + 250) / 2 = 200.
  fixes[0] = FixBuilder(fixes[0]).PAcc(150).FTow(250000000);
  fixes[1] = FixBuilder(fixes[1]).PAcc(900).Type(0);
  fixes[2] = FixBuilder(fixes[2]).PAcc(250);
  CNavSolSamples source;
  Feed(source, fixes);
  EXPECT_DOUBLE_EQ(source.GetQuality(), 200.0);
  std::vector<GpsFixRecord> raw;
  source.GetRawFixes(raw);
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[1].LoggerTimeMs(), 1200u);
  // GPS time minus logger time of the first fix, both in microseconds. The FTow of 250000000 set
  // above does not enter the expected offset.
  EXPECT_EQ(source.GetGpsClockOffset(),
            static_cast<int64_t>(GpsTimeUs(kTrackWeek, kTrackTow)) - 1000 * int64_t{1000});
  std::tm when{};
  ASSERT_TRUE(source.GetFirstFixDateTime(when));
  // Week 2300, Wednesday noon: 2024-02-07 12:00:00 without leap seconds.
  EXPECT_EQ(when.tm_year, 124);
  // tm counts months from 0, years from 1900 and weekdays from Sunday, hence 1 for February, 124
  // for 2024 and 3 for Wednesday.
  EXPECT_EQ(when.tm_mon, 1);
  EXPECT_EQ(when.tm_mday, 7);
  EXPECT_EQ(when.tm_hour, 12);
  EXPECT_EQ(when.tm_min, 0);
  EXPECT_EQ(when.tm_wday, 3);
}

TEST(SourceAccessors, SyncPairsShowTheLoggerClockDrift) {
  std::vector<GpsFixRecord> fixes = StraightRun(3, 100, 10, 0);
  // Feed hands each fix over at its own logger time, so the changed fix is still on time. The
  // logger advances 205 ms since the first fix and the time of week 200, which leaves the 5 in the
  // last pair.
  fixes[2].SetLoggerTimeMs(1205);  // the logger clock runs 5 ms fast by then
  CNavSolSamples source;
  Feed(source, fixes);
  std::vector<TimeSyncPair> pairs;
  source.GetTimeSyncPairs(pairs);
  EXPECT_EQ(pairs, (std::vector<TimeSyncPair>{{1000000, 0}, {1100000, 0}, {1205000, 5}}));
}

TEST(SourceAccessors, InvalidFixIntervalsByTheirSteps) {
  std::vector<GpsFixRecord> fixes = StraightRun(5, 100, 10, 0);
  // Byte 14 is the fix type. The invalid fixes stand at 1000, 1100 and 1300 ms, so they lie 100
  // and 200 ms apart.
  for (size_t i : {0, 1, 3}) fixes[i].bytes[14] = 0;
  CNavSolSamples source;
  Feed(source, fixes);
  // The stale entry must be gone afterwards: the call replaces what the map held instead of adding
  // to it.
  std::map<std::string, int> itow{{"stale", 1}}, logger;
  source.CountInvalidFixIntervals(itow, logger);
  EXPECT_EQ(itow, (std::map<std::string, int>{{"100", 1}, {"200", 1}}));
  EXPECT_EQ(logger, (std::map<std::string, int>{{"100", 1}, {"200", 1}}));
}

TEST(SourceAccessors, SmoothedFixesEveryHundredMilliseconds) {
  std::vector<GpsFixRecord> fixes = StraightRun(6, 200, 10, 0);  // 1000 ... 2000 ms
  CNavSolSamples source;
  Feed(source, fixes);
  source.ComputeDerivedSeries();
  source.SmoothFixes();
  const auto& smoothed = source.AcceptedFixes();
  // The fixes span 1000 ms, which at one per 100 ms gives 10 steps and 11 fixes, both ends
  // included.
  ASSERT_EQ(smoothed.size(), 11u);
  EXPECT_EQ(smoothed[1].LoggerTimeMs(), 1100u);
  EXPECT_EQ(smoothed[1].ITowMs(), kTrackTow + 100);
  // Half way between two fixes on a straight line.
  EXPECT_NEAR(smoothed[1].EcefZCm(), (fixes[0].EcefZCm() + fixes[1].EcefZCm()) / 2.0, 2);
  // The accepted fixes have been replaced, so the series derived from the earlier ones are
  // emptied.
  EXPECT_TRUE(source.Series().fixTimesUs.empty());
  EXPECT_EQ(source.SamplePeriodMs(), 100u);
}

}  // namespace
