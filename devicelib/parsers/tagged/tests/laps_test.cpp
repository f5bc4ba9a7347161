// Lap and split records of a built file as the tagged reader turns them into laps and splits.
#include <gtest/gtest.h>

#include <memory>

#include "core/parser/progress_sink.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/tests/host_folder.h"
#include "parsers/tagged/tagged_parser.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

// One lap flattened to plain values, so the laps of a whole parse compare as one vector. Records
// carry milliseconds while these times are microseconds: a record time of 70000 becomes an end of
// 70000000.
struct LapSeen {
  int32_t session;
  int32_t key;
  uint64_t start, end, lapTime;
  uint16_t lapNumber;
  uint8_t kind;
  size_t splits;

  bool operator==(const LapSeen&) const = default;
};

// gtest prints a failed comparison through this; kind is widened to int because a uint8_t would
// stream as a character.
std::ostream& operator<<(std::ostream& out, const LapSeen& lap) {
  return out << "{session " << lap.session << " key " << lap.key << " " << lap.start << ".." << lap.end
             << " time " << lap.lapTime << " lap " << lap.lapNumber << " kind " << int{lap.kind} << " splits "
             << lap.splits << "}";
}

class TaggedLaps : public ::testing::Test {
 protected:
  // Takes the builder by value, so the 21 zero bytes land on a copy and the caller's file stays as
  // built. They keep the last lap record off the end of the file, which the walk does not look at.
  // The returned reference belongs to parser_ and is gone after the next Parse.
  CParserVantor_2Gv4& Parse(TaggedFileBuilder file) {
    file.Raw(Bytes(21, 0));
    const std::string path = folder_.File("laps.xrk");
    file.WriteTo(path);
    parser_ = std::make_unique<CParserVantor_2Gv4>(GetNullGestInfoWIP(), folder_.WidePath(),
                                                   std::u16string(path.begin(), path.end()));
    ParseResult result;
    parser_->ParsaFile(result);
    EXPECT_TRUE(result.ok);
    return *parser_;
  }
  // Goes through the sessions and then the laps inside each, so expected lists follow that order.
  std::vector<LapSeen> Laps(TaggedFileBuilder file) {
    std::vector<LapSeen> seen;
    for (const auto& [number, session] : Parse(std::move(file)).GetSessions()) {
      for (const auto& [key, lap] : session->laps) {
        seen.push_back({number, key, lap->startTime, lap->endTime, lap->lapTime, lap->lapNumber, lap->kind,
                        lap->splits.size()});
      }
    }
    return seen;
  }
  static TaggedFileBuilder File() {
    TaggedFileBuilder file;
    file.Src(430, 1);
    return file;
  }

  ScopedTempFolder folder_;
  std::unique_ptr<CParserVantor_2Gv4> parser_;
};

}  // namespace

// The first lap starts at its end less its lap time: 70000 - 60000 = 10000 ms. The others start
// where the lap before ended, which here agrees with their own lap times (131000 - 61000 = 70000).
// The third record has the version 2 layout and joins the same chain.
TEST_F(TaggedLaps, LapRecordsInOrderGiveLapsEndingAtTheirRecordTime) {
  TaggedFileBuilder file = File();
  file.LapV3({1, 0, 1, 60000, 0, 0, 0, 70000})
      .LapV3({1, 0, 2, 61000, 0, 0, 0, 131000})
      .LapV2({1, 0, 3, 59000, 0, 0, 0, 190000});
  EXPECT_EQ(Laps(file), (std::vector<LapSeen>{{1, 1, 10000000, 70000000, 60000000, 1, 0, 0},
                                              {1, 2, 70000000, 131000000, 61000000, 2, 0, 0},
                                              {1, 3, 131000000, 190000000, 59000000, 3, 0, 0}}));
  // No sample and no fix: the running maximum stays 0 and no closing lap is added.
  EXPECT_EQ(parser_->RunningMaximum(), 0u);
}

TEST_F(TaggedLaps, RepeatsAndUnusableLapTimes) {
  struct Case {
    const char* what;
    std::vector<Lap> records;
    std::vector<LapSeen> laps;
  };
  // Keys run on from lap to lap, across sessions too, and do not copy the record's lap number: the
  // kind 6 and 7 records both say lap 1 and get keys 1 and 2. In the last case the lap of session
  // 2 starts at the end of session 1's lap, 70000 ms, and not at 200000 - 30000; its lapTime still
  // comes from the record. A repeat need not match in time, as the kind 1 records at 70000 and
  // 71000 show.
  const Case cases[] = {
      {"one record twice",
       {{1, 0, 1, 60000, 0, 0, 0, 70000}, {1, 0, 1, 60000, 0, 0, 0, 70000}},
       {{1, 1, 10000000, 70000000, 60000000, 1, 0, 0}}},
      {"lap time 0 makes no lap and the next lap takes its key",
       {{1, 0, 1, 0, 0, 0, 0, 70000}, {1, 0, 2, 50000, 0, 0, 0, 120000}},
       {{1, 1, 70000000, 120000000, 50000000, 2, 0, 0}}},
      {"a lap time past the record time makes no lap", {{1, 0, 1, 80000, 0, 0, 0, 70000}}, {}},
      {"kinds 6 and 7 are never repeats",
       {{1, 0, 1, 60000, 0, 0, 6, 70000}, {1, 0, 1, 10000, 0, 0, 7, 80000}},
       {{1, 1, 10000000, 70000000, 60000000, 1, 6, 0}, {1, 2, 70000000, 80000000, 10000000, 1, 7, 0}}},
      {"lap 1 of kind 1 repeats only after lap 1 of kind 1",
       {{1, 0, 1, 60000, 0, 0, 1, 70000}, {1, 0, 1, 60000, 0, 0, 1, 71000}},
       {{1, 1, 10000000, 70000000, 60000000, 1, 1, 0}}},
      {"sessions keep their own laps",
       {{1, 0, 1, 60000, 0, 0, 0, 70000}, {2, 0, 1, 30000, 0, 0, 0, 200000}},
       {{1, 1, 10000000, 70000000, 60000000, 1, 0, 0}, {2, 2, 70000000, 200000000, 30000000, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    TaggedFileBuilder file = File();
    for (const Lap& lap : c.records) file.LapV3(lap);
    EXPECT_EQ(Laps(file), c.laps) << c.what;
  }
}

TEST_F(TaggedLaps, SplitsBeforeTheLapRecordAndItsClosingSplit) {
  TaggedFileBuilder file = File();
  file.LapV3({1, 0, 4, 60000, 0, 0, 0, 100000})
      .LapV3({1, 1, 4, 0, 20000, 2, 0, 120000})
      .LapV3({1, 2, 4, 0, 45000, 2, 0, 145000})
      .LapV3({1, 2, 4, 0, 47000, 2, 0, 147000})  // split 2 again: the first stays
      .LapV3({1, 0, 5, 60000, 50000, 2, 0, 160000});
  CParserVantor_2Gv4& parser = Parse(file);
  const SRkSession& session = *parser.GetSessions().at(1);
  // The split records name lap 4 + 1, and the lap record of lap 5 comes next: one lap.
  ASSERT_EQ(session.laps.size(), 2u);
  const SRkLap& lap = *session.laps.at(5);
  EXPECT_EQ(lap.lapNumber, 5);
  ASSERT_EQ(lap.splits.size(), 3u);
  // The first split starts at the end of the lap before.
  EXPECT_EQ(lap.splits.at(1)->startTime, 100000000u);
  EXPECT_EQ(lap.splits.at(1)->endTime, 120000000u);
  EXPECT_EQ(lap.splits.at(2)->startTime, 120000000u);
  // 145000 - 120000 ms. The record's 45000 counts from the start of the lap, so the 20000 of split
  // 1 comes off.
  EXPECT_EQ(lap.splits.at(2)->splitTime, 25000000u);
  // The closing split lasts the lap time less the split time.
  EXPECT_EQ(lap.splits.at(3)->startTime, 145000000u);
  // 60000 - 50000 ms. The start of 145000 also shows that the repeated record at 147000 did not
  // move the end of split 2.
  EXPECT_EQ(lap.splits.at(3)->splitTime, 10000000u);
  EXPECT_EQ(lap.splits.at(3)->splitNumber, 3);
  EXPECT_EQ(parser.repeatedSplits, 1u);
}

TEST_F(TaggedLaps, FirstSplitWithoutALapStartsAtItsRecordTimeLessItsSplitTime) {
  TaggedFileBuilder file = File();
  file.LapV3({1, 1, 0, 0, 20000, 0, 0, 50000});
  CParserVantor_2Gv4& parser = Parse(file);
  // The split record says lap 0, so its lap is 0 + 1, and that lap exists without any lap record.
  // With no earlier lap to start from, the split starts at 50000 - 20000 = 30000 ms.
  const SRkLap& lap = *parser.GetSessions().at(1)->laps.at(1);
  ASSERT_EQ(lap.splits.size(), 1u);
  EXPECT_EQ(lap.splits.at(1)->startTime, 30000000u);
  EXPECT_EQ(lap.splits.at(1)->endTime, 50000000u);
}

TEST_F(TaggedLaps, UnusableLapRecordTakesItsLapWithItsSplitsAndNoOtherLap) {
  // The splits make lap 2 of session 1; a lap record for it without a usable lap time takes
  // that lap and its splits away, but no lap an earlier record closed, in no session.
  TaggedFileBuilder file = File();
  file.LapV3({1, 0, 1, 60000, 0, 0, 0, 70000})
      .LapV3({2, 0, 1, 30000, 0, 0, 0, 100000})
      .LapV3({1, 1, 1, 0, 10000, 0, 0, 110000})
      .LapV3({1, 0, 2, 0, 0, 0, 0, 120000});
  CParserVantor_2Gv4& parser = Parse(file);
  const SessionMap& sessions = parser.GetSessions();
  ASSERT_EQ(sessions.at(1)->laps.size(), 1u);
  EXPECT_EQ(sessions.at(1)->laps.count(1), 1u);
  ASSERT_EQ(sessions.at(2)->laps.size(), 1u);
  // Once lap 2 is taken away, the last lap is the newest one left: that of session 2, which ended
  // at 100000 ms.
  ASSERT_NE(parser.GetLastLap(), nullptr);
  EXPECT_EQ(parser.GetLastLap()->sessionNumber, 2);
}

TEST_F(TaggedLaps, LapTagsOfOtherLengthsAndVersions) {
  TaggedFileBuilder file = File();
  file.Add("LAP", 3, Bytes(19, 0))
      .Add("LAP", 2, Bytes(28, 0))
      .Add("LAP", 1, Bytes(20, 0))
      .LapOld({1, 0, 1, 60000, 0, 0, 0, 0});  // no logger time: ends at the running maximum, 0 here
  CParserVantor_2Gv4& parser = Parse(file);
  // Three tags have a length that does not fit their version and are noted by offset without
  // failing the parse. The fourth is read and opens session 1, but a lap of 60000 ms cannot end at
  // 0, so the session stays empty.
  EXPECT_EQ(parser.malformedOffsets.size(), 3u);
  ASSERT_EQ(parser.GetSessions().size(), 1u);
  EXPECT_TRUE(parser.GetSessions().at(1)->laps.empty());
}
