// GPS fix tags, the running maximum they raise, and the lap that closes the recording.
#include <gtest/gtest.h>

#include <memory>

#include "core/parser/progress_sink.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/tests/host_folder.h"
#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tagged_parser.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

// One fix per 100 ms on both clocks, the logger clock from firstMs.
GpsFixRecord FixAt(uint32_t loggerMs) {
  return FixBuilder()
      .Logger(loggerMs)
      .Tow(200000 + loggerMs)
      .Week(2300)
      .Ecef(448000000, 120000000, 453000000);
}

void AddFixes(TaggedFileBuilder& file, uint32_t fromMs, uint32_t toMs) {
  // toMs is included when it lies on the 100 ms grid: 500 to 2500 gives 21 fixes.
  for (uint32_t t = fromMs; t <= toMs; t += 100) file.Gps(FixAt(t));
}

// What a test compares of a stored lap. Times are in microseconds, while fixes and lap records are
// written in milliseconds; lapClass takes the lap's mark.
struct LapSeen {
  int32_t session;
  int32_t key;
  uint64_t start, end;
  uint8_t kind, lapClass;
  bool operator==(const LapSeen&) const = default;
};

// Lets a failed comparison print readable laps; without int{} the uint8_t fields would come out as
// characters.
std::ostream& operator<<(std::ostream& out, const LapSeen& lap) {
  return out << "{" << lap.session << "/" << lap.key << " " << lap.start << ".." << lap.end << " kind "
             << int{lap.kind} << " class " << int{lap.lapClass} << "}";
}

class ClosingLap : public ::testing::Test {
 protected:
  // Takes the builder by value, so the padding goes into a copy. The returned reference, and
  // sessions reached through it, last until the next Parse replaces parser_.
  CParserVantor_2Gv4& Parse(TaggedFileBuilder file) {
    file.Raw(Bytes(21, 0));
    const std::string path = folder_.File("gps.xrk");
    file.WriteTo(path);
    parser_ = std::make_unique<CParserVantor_2Gv4>(GetNullGestInfoWIP(), folder_.WidePath(),
                                                   std::u16string(path.begin(), path.end()));
    ParseResult result;
    parser_->ParsaFile(result);
    EXPECT_TRUE(result.ok);
    return *parser_;
  }
  std::vector<LapSeen> Laps(TaggedFileBuilder file) {
    std::vector<LapSeen> seen;
    for (const auto& [number, session] : Parse(std::move(file)).GetSessions()) {
      for (const auto& [key, lap] : session->laps) {
        seen.push_back({number, key, lap->startTime, lap->endTime, lap->kind, lap->mark});
      }
    }
    return seen;
  }
  static TaggedFileBuilder File() {
    TaggedFileBuilder file;
    // Without this tag ParsaFile finds no configuration and does not answer ok, which Parse
    // expects.
    file.Src(430, 1);
    return file;
  }

  ScopedTempFolder folder_;
  std::unique_ptr<CParserVantor_2Gv4> parser_;
};

}  // namespace

TEST_F(ClosingLap, GpsFixTagsFillTheGpsSourceAndRaiseTheRunningMaximum) {
  TaggedFileBuilder file = File();
  AddFixes(file, 500, 2500);
  GpsFixRecord complemented = FixAt(2600);
  for (uint8_t& b : complemented.bytes) b = static_cast<uint8_t>(~b);
  // Had this fix been taken, the running maximum would be 2600000 instead of 2500000.
  file.Gps(complemented, "BPS");     // no "BPS" source: ignored
  file.Add("GPS", 1, Bytes(55, 0));  // not a fix record
  CParserVantor_2Gv4& parser = Parse(file);
  IRkGpsTrace* gps = parser.FindGpsSource("GPS");
  ASSERT_NE(gps, nullptr);
  EXPECT_TRUE(gps->HasData());
  EXPECT_EQ(parser.RunningMaximum(), 2500000u);
  EXPECT_EQ(parser.FindGpsSource("BPS"), nullptr);
  std::vector<GpsFixRecord> fixes;
  gps->GetRawFixes(fixes);
  EXPECT_EQ(fixes.size(), 21u);
}

TEST_F(ClosingLap, DoublePrecisionSourceTakesNoFixTagsAndIsDropped) {
  TaggedFileBuilder file = File();
  // This first tag decides for the whole source: the plain fixes from 600 to 1000 that follow are
  // not taken either and leave the maximum at 0.
  file.Gps(FixAt(500), "GPS", 100);
  AddFixes(file, 600, 1000);
  CParserVantor_2Gv4& parser = Parse(file);
  EXPECT_EQ(parser.FindGpsSource("GPS"), nullptr);
  EXPECT_EQ(parser.RunningMaximum(), 0u);
}

TEST_F(ClosingLap, ClosingLapCases) {
  struct Case {
    const char* what;
    std::vector<Lap> laps;
    uint32_t lastFixMs;
    std::vector<LapSeen> expected;
  };
  // A closing lap, kind 10 with mark 7, runs from the last lap's end to the running maximum. After
  // a lap of kind 3 the gap must exceed one second: 3500 - 2000 = 1500 ms adds one, 3500 - 2500 =
  // 1000 ms does not. After kind 0, 500 ms is enough. With no lap recorded it starts at 0. In the
  // last case the lap already ends at the maximum, so no gap is left to close.
  const Case cases[] = {
      {"kind 3 ending 1.5 s before the last fix",
       {{1, 0, 1, 1000, 0, 0, 3, 2000}},
       3500,
       {{1, 1, 500000, 2000000, 3, 0}, {1, 2, 2000000, 3500000, 10, 7}}},
      {"kind 3 ending exactly 1 s before",
       {{1, 0, 1, 1000, 0, 0, 3, 2500}},
       3500,
       {{1, 1, 500000, 2500000, 3, 0}}},
      {"other kinds always close, even shorter than a second",
       {{1, 0, 1, 1000, 0, 0, 0, 3000}},
       3500,
       {{1, 1, 500000, 3000000, 0, 0}, {1, 2, 3000000, 3500000, 10, 7}}},
      {"no lap at all: lap 1 of session 0 from the first sample", {}, 3500, {{0, 1, 0, 3500000, 10, 7}}},
      {"a lap that ends after the last accepted time gets no closing lap",
       {{1, 0, 1, 1000, 0, 0, 0, 4000}},
       3500,
       {{1, 1, 500000, 4000000, 0, 0}}},
      {"a record without logger time ends at the running maximum",
       {{1, 0, 1, 1000, 0, 0, 16, 0}},
       3500,
       {{1, 1, 500000, 3500000, 16, 0}}},
  };
  // Lap chaining then starts the first lap at the first fix, 500 ms.
  for (const Case& c : cases) {
    TaggedFileBuilder file = File();
    AddFixes(file, 500, c.lastFixMs);
    // The laps follow the fixes in the file, so the running maximum is already at lastFixMs when
    // they are read. A logger time of 0 picks the older record form.
    for (const Lap& lap : c.laps) lap.loggerTimeMs ? file.LapV3(lap) : file.LapOld(lap);
    EXPECT_EQ(Laps(file), c.expected) << c.what;
  }
}

TEST_F(ClosingLap, LapRecordsFarFromTheRunningMaximumAreRejected) {
  TaggedFileBuilder file = File();
  AddFixes(file, 500, 100000);
  file.LapV3({1, 0, 1, 1000, 0, 0, 0, 220000})  // two minutes after the last fix
      .LapV3({1, 0, 2, 1000, 0, 0, 0, 30000})   // 70 s before it
      .LapV3({1, 0, 3, 1000, 0, 0, 0, 99000});
  CParserVantor_2Gv4& parser = Parse(file);
  // The records lie 120 s after, 70 s before and 1 s before the maximum of 100 s; the last one is
  // kept.
  EXPECT_EQ(parser.rejectedOffsets.size(), 2u);
  const SRkSession& session = *parser.GetSessions().at(1);
  ASSERT_EQ(session.laps.size(), 2u);
  // Keys follow the laps kept, not the recorded number: record 3 gets key 1. Key 2 is the closing
  // lap from 99 s to 100 s.
  EXPECT_EQ(session.laps.at(1)->lapNumber, 3);
}

TEST_F(ClosingLap, SessionsWithoutADateTakeTheFirstDatedOne) {
  TaggedFileBuilder file;
  file.Src(430, 1).LapV3({1, 0, 1, 1000, 0, 0, 0, 2000}).LapV3({2, 0, 1, 1000, 0, 0, 0, 4000});
  CParserVantor_2Gv4& parser = Parse(file);
  // The file's date-time goes to the current session, the first one; session 2 copies it.
  const SessionMap& sessions = parser.GetSessions();
  ASSERT_EQ(sessions.size(), 2u);
  // A calendar day is never 0, so 0 would mean that no date was set.
  EXPECT_NE(sessions.at(1)->startDateTime.tm_mday, 0);
  EXPECT_EQ(sessions.at(2)->startDateTime.tm_mday, sessions.at(1)->startDateTime.tm_mday);
  EXPECT_EQ(sessions.at(2)->startDateTime.tm_year, sessions.at(1)->startDateTime.tm_year);
}
