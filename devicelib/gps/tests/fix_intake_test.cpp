/*
 * Feeds GPS fixes one by one to the sources and checks which are kept, replaced, repaired or
 * dropped. The decisions weigh three clocks: the caller's time in microseconds, the fix's logger
 * time in milliseconds and its GPS time of week. They also depend on the last fix, so the order of
 * the arrivals is part of each case. The closing tests cover the factory that makes a source by
 * name and kind and keeps it in the parser.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/parser/parser.h"
#include "gps/gps_source_factory.h"
#include "gps/nav_sol_samples.h"
#include "gps/nav_sol_samples_double.h"
#include "gps/tests/support/fix_builder.h"

namespace {

// A fix every 100 ms on both clocks unless a case says otherwise.
FixBuilder Fix(uint32_t loggerMs, uint32_t towMs, int16_t week = 2300) {
  // Returns the builder rather than a record, so a case can still chain Type or Satellites. With
  // the position fixed, two fixes of the same GPS time differ in nothing but the logger time.
  return FixBuilder().Logger(loggerMs).Tow(towMs).Week(week).Ecef(448000000, 120000000, 453000000);
}

struct Arrival {
  uint64_t callerUs;
  GpsFixRecord fix;
  // False does not mean dropped: a replacing fix and a repaired one answer false as well, though
  // the repaired one is stored.
  bool accepted;  // what AddFix answers
};

struct ClockCase;
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const ClockCase& c, std::ostream* out);

struct ClockCase {
  const char* name;
  std::vector<Arrival> arrivals;
  // Logger times as stored, after any repair, so a fix that arrived with 9000 can stand here as
  // 2100.
  std::vector<uint32_t> acceptedTimes;
  // lastFix afterwards
  uint32_t lastLoggerMs;
  uint32_t lastTowMs;
  int16_t lastWeek;
  size_t discarded, timeGaps, replacements;
  uint32_t validFixes;
  // Fix type to count, for invalid fixes only; the valid ones go into validFixes.
  std::map<uint8_t, uint32_t> codes;
};

void PrintTo(const ClockCase& c, std::ostream* out) {
  *out << c.name;
}

// A fix is late when its logger time is more than 1000 ms ahead of the caller: at caller 10100000
// us a fix at 11100 ms is still accepted, and at caller 0 the fix at 1000 is kept but the one at
// 1100 is not.
std::vector<ClockCase> ClockCases() {
  // A late fix is given the last logger time plus the GPS step: 2000 + (10100 - 10000) = 2100.
  // Across a week change the step gains 604800000 ms, so 604799900 to 0 is again 100. If the
  // result is still late, as 2000 + 5100 = 7100 against a caller at 2000, the fix is counted as
  // discarded and not as a time gap.
  const int16_t w = 2300;
  // A discarded late fix can still move the last fix: with the caller at 0 the fixes at 1100 and
  // 1200 are dropped, yet the last fix ends at 1200. One dropped for an earlier logger or GPS time
  // leaves it alone. The empty last fix has logger time 0, so a first fix at 0 counts as a
  // replacement and is missing from the accepted times.
  return {
      {"FixesOnTimeAreAccepted",
       {{10000000, Fix(9900, 5000), true},
        {10000000, Fix(10000, 5100), true},
        {10100000, Fix(11100, 6200), true}},
       {9900, 10000, 11100},
       11100,
       6200,
       w,
       0,
       0,
       0,
       3,
       {}},
      {"RepeatedPayloadUnderANewLoggerTimeIsIgnored",
       {{1000000, Fix(1000, 5000), true}, {1000000, Fix(1100, 5000), false}},
       {1000},
       1000,
       5000,
       w,
       0,
       0,
       0,
       1,
       {}},
      {"SameLoggerTimeReplacesTheLastFixAndTheNextIsJudgedAgainstIt",
       {{1000000, Fix(1000, 5000), true},
        {1000000, Fix(1000, 5100), false},
        {1000000, Fix(1100, 5050), false},
        {1000000, Fix(1200, 5200), true}},
       {1000, 1200},
       1200,
       5200,
       w,
       1,
       0,
       1,
       2,
       {}},
      {"EarlierLoggerTimeIsDiscarded",
       {{1000000, Fix(1000, 5000), true}, {1000000, Fix(900, 5100), false}},
       {1000},
       1000,
       5000,
       w,
       1,
       0,
       0,
       1,
       {}},
      {"LaterLoggerTimeWithAnEarlierGpsTimeIsDiscarded",
       {{1000000, Fix(1000, 5000), true},
        {1000000, Fix(1100, 4900), false},
        {1000000, Fix(1200, 5000).Satellites(8), false}},
       {1000},
       1000,
       5000,
       w,
       2,
       0,
       0,
       1,
       {}},
      {"LateFixIsRepairedByItsGpsTimeStep",
       {{2000000, Fix(2000, 10000), true}, {2000000, Fix(9000, 10100), false}},
       {2000, 2100},
       2100,
       10100,
       w,
       0,
       1,
       0,
       2,
       {}},
      {"LateFixAcrossAWeekRolloverIsRepairedWithTheWeekLength",
       {{2000000, Fix(2000, 604799900, w), true}, {2000000, Fix(9000, 0, w + 1), false}},
       {2000, 2100},
       2100,
       0,
       w + 1,
       0,
       1,
       0,
       2,
       {}},
      {"FixStillLateAfterTheRepairMovesTheLastFixAlongGpsTime",
       {{2000000, Fix(2000, 604799900, w), true},
        {2000000, Fix(9000, 5000, w + 1), false},
        {7000000, Fix(7200, 5100, w + 1), true}},
       {2000, 7200},
       7200,
       5100,
       w + 1,
       1,
       0,
       0,
       2,
       {}},
      {"FixesBeforeAnyOtherSampleOnlyUpToOneSecondAreKept",
       {{0, Fix(900, 5000), true},
        {0, Fix(1000, 5100), true},
        {0, Fix(1100, 5200), false},
        {0, Fix(1200, 5300), false}},
       {900, 1000},
       1200,
       5300,
       w,
       2,
       0,
       0,
       2,
       {}},
      {"FirstFixLateAndValidIsDiscardedLeavingTheLastFixZero",
       {{0, Fix(5000, 5000), false}},
       {},
       0,
       0,
       0,
       1,
       0,
       0,
       0,
       {}},
      {"FirstFixLateAndInvalidIsOnlyCountedByItsType",
       {{0, Fix(5000, 5000).Type(0), false}},
       {},
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       {{0, 1}}},
      {"InvalidFixOnTimeIsAcceptedAndCountedByItsType",
       {{1000000, Fix(1000, 5000).Type(5), true}, {1000000, Fix(1100, 5100), true}},
       {1000, 1100},
       1100,
       5100,
       w,
       0,
       0,
       0,
       1,
       {{5, 1}}},
      {"FirstFixAtLoggerTimeZeroReplacesTheEmptyLastFix",
       {{0, Fix(0, 5000), false}, {0, Fix(100, 5100), true}},
       {100},
       100,
       5100,
       w,
       0,
       0,
       1,
       1,
       {}},
      {"AllZeroFirstFixIsIgnored", {{0, GpsFixRecord{}, false}}, {}, 0, 0, 0, 0, 0, 0, 0, {}},
  };
}

class ClockScenario : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockScenario, AcceptsReplacesRepairsOrDiscards) {
  const ClockCase& c = GetParam();
  // One source takes all arrivals of the case, because each fix is judged against the state the
  // earlier ones left.
  CNavSolSamples source;
  for (size_t i = 0; i < c.arrivals.size(); ++i) {
    EXPECT_EQ(source.AddFix(c.arrivals[i].callerUs, c.arrivals[i].fix), c.arrivals[i].accepted)
        << "fix " << i;
  }
  std::vector<uint32_t> accepted;
  for (const auto& fix : source.AcceptedFixes()) accepted.push_back(fix.LoggerTimeMs());
  EXPECT_EQ(accepted, c.acceptedTimes);
  // Received fixes include the dropped ones, hence the full number of arrivals.
  EXPECT_EQ(source.ReceivedFixes().size(), c.arrivals.size());
  EXPECT_EQ(source.LastFix().LoggerTimeMs(), c.lastLoggerMs);
  EXPECT_EQ(source.LastFix().ITowMs(), c.lastTowMs);
  EXPECT_EQ(source.LastFix().GpsWeek(), c.lastWeek);
  EXPECT_EQ(source.Stats().discardedSamples.size(), c.discarded);
  EXPECT_EQ(source.Stats().timeGaps.size(), c.timeGaps);
  EXPECT_EQ(source.Stats().replacements.size(), c.replacements);
  EXPECT_EQ(source.Stats().validFixes, c.validFixes);
  EXPECT_EQ(source.Stats().codeCounts, c.codes);
  // A dropped fix still counts as data: the lone late fix is not accepted, yet true is expected.
  EXPECT_EQ(source.HasData(), !c.arrivals.empty());
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FixIntake, ClockScenario, testing::ValuesIn(ClockCases()),
                         [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(FixIntake, EventsCarryTheFixTimesAndItsOffsetInTheCallersFile) {
  // The fixes lie in one buffer, as in a mapped file.
  std::vector<GpsFixRecord> file = {Fix(1000, 5000), Fix(1000, 5100), Fix(900, 5200), Fix(9000, 5300)};
  // Event offsets are counted from this pointer, so the fixes must be passed from the same buffer:
  // with 56-byte records, file[3] lies at 168.
  CNavSolSamples source(file.data());
  EXPECT_TRUE(source.AddFix(1000000, file[0]));
  EXPECT_FALSE(source.AddFix(1000000, file[1]));
  EXPECT_FALSE(source.AddFix(1500000, file[2]));
  EXPECT_FALSE(source.AddFix(1500000, file[3]));
  const SStatGPS& stats = source.Stats();
  EXPECT_EQ(stats.replacements, (std::vector<GpsFixEvent>{{1000, 1000, 1000, 56}}));
  // The fields are the fix's logger time, the caller's time in ms, the last fix's logger time and
  // the offset.
  EXPECT_EQ(stats.discardedSamples, (std::vector<GpsFixEvent>{{900, 1500, 1000, 112}}));
  EXPECT_EQ(stats.timeGaps, (std::vector<GpsFixEvent>{{9000, 1500, 1000, 168}}));
  // The step runs from the replacing fix at GPS time 5100, so 5300 gives 200 ms; from the replaced
  // 5000 it would give 1300.
  EXPECT_EQ(source.AcceptedFixes().back().LoggerTimeMs(), 1200u);  // 1000 + two 100 ms GPS steps
}

TEST(FixIntake, DoubleSourceKeepsEveryLateFixRepairedOrNot) {
  auto fix = [](float loggerMs, uint32_t tow, uint8_t type) {
    GpsFixRecordDouble d{};
    d.SetLoggerTimeMs(loggerMs);
    d.SetITowMs(tow);
    d.SetGpsWeek(2300);
    d.bytes[14] = type;
    return d;
  };
  CNavSolSamplesDouble source;
  EXPECT_TRUE(source.AddFix(1000000, fix(1000, 5000, 3)));
  EXPECT_FALSE(source.AddFix(1000000, fix(9000, 5100, 3)));    // repaired to 1100
  EXPECT_FALSE(source.AddFix(1000000, fix(20000, 90000, 3)));  // still late after the repair, kept
  EXPECT_FALSE(source.AddFix(1000000, fix(90000, 0, 0)));      // invalid and late, kept
  EXPECT_FALSE(source.AddFix(1000000, GpsFixRecord{}));        // the other layout
  std::vector<float> times;
  for (const auto& f : source.AcceptedFixes()) times.push_back(f.LoggerTimeMs());
  // The third fix becomes 1100 + (90000 - 5100) = 86000 and is kept although that is still late.
  // The invalid one keeps its own 90000.
  EXPECT_EQ(times, (std::vector<float>{1000, 1100, 86000, 90000}));
  EXPECT_EQ(source.Stats().timeGaps.size(), 3u);
  EXPECT_EQ(source.Stats().discardedSamples.size(), 1u);
  EXPECT_EQ(source.Stats().validFixes, 3u);
  EXPECT_EQ(source.Stats().codeCounts, (std::map<uint8_t, uint32_t>{{0, 2}}));
  EXPECT_DOUBLE_EQ(source.GetQuality(), 10.0);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own parser.
// ParsaFile does nothing, which leaves the factory and the test itself as the only ones to add
// sources.
class GpsSourceMaking : public testing::Test {
 protected:
  class Parser : public CParser {
   public:
    Parser() : CParser(u"/tmp/", u"/tmp/x.xrk") {}
    void ParsaFile(ParseResult&) override {}
    int GetFileType() const override { return 2; }
  };
  Parser parser;
};

TEST_F(GpsSourceMaking, OnlyTheStreamGpsIsMadeAndThenKept) {
  IRkGpsTrace* made = GetOrCreateGpsSource(parser, "GPS", 1, nullptr);
  ASSERT_NE(dynamic_cast<CNavSolSamples*>(made), nullptr);
  EXPECT_EQ(made->GetName(), u"GPS");
  // Once a source exists the kind no longer matters: 100 would otherwise make the double source.
  EXPECT_EQ(GetOrCreateGpsSource(parser, "GPS", 100, nullptr), made);
  EXPECT_EQ(GetOrCreateGpsSource(parser, "GPS1", 1, nullptr), nullptr);
  EXPECT_EQ(GetOrCreateGpsSource(parser, "gps", 1, nullptr), nullptr);
  EXPECT_EQ(parser.GpsSources().size(), 1u);
  // A source refuses a record of the other layout, even one that is all zero.
  EXPECT_FALSE(made->AddFix(0, GpsFixRecordDouble{}));
  EXPECT_TRUE(made->AddFix(1000000, Fix(1000, 5000)));
}

TEST_F(GpsSourceMaking, KindDecidesTheLayoutAndAnUnknownKindMakesNothing) {
  EXPECT_EQ(GetOrCreateGpsSource(parser, "GPS", 2, nullptr), nullptr);
  // A placeholder under this key must disappear as soon as the real source is made.
  parser.GpsSources()["emptyGPS"] = std::make_unique<CNavSolSamples>();
  IRkGpsTrace* made = GetOrCreateGpsSource(parser, "GPS", 100, nullptr);
  EXPECT_NE(dynamic_cast<CNavSolSamplesDouble*>(made), nullptr);
  EXPECT_EQ(parser.GpsSources().count("emptyGPS"), 0u);
}

}  // namespace
