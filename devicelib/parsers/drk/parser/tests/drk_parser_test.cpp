// The ".drk" reader on built files, read directly: what the C interface does not show (lap
// fields, the start date-time, the identification record, the period of the ".gpk" speed) and
// the GPS time repair of the ".rrk" reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/channels/parsed_channel.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/tests/host_folder.h"
#include "gps/tests/support/fix_builder.h"
#include "parsers/drk/companions/tests/support/companion_builders.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/parser/companion_parsers.h"
#include "parsers/drk/parser/drk_parser.h"
#include "parsers/drk/parser/idn_record.h"

using drk_test::DrkFileBuilder;
using drk_test::Lap;
using drk_test::Measure;
namespace fs = std::filesystem;

namespace {

// Raw samples rise by 10 per step, so 1500 samples end at 14990. The cast to int16_t holds the
// value up to n = 3277, whose last sample is 32760.
Measure SpeedRamp(size_t n) {
  Measure m;
  m.name = "Speed";
  m.unit = "";
  m.sensorCode = 1;
  m.filterFlags = 0x400;
  for (size_t i = 0; i < n; ++i) m.raw.push_back(static_cast<int16_t>(10 * i));
  return m;
}

class DrkParser : public ::testing::Test {
 protected:
  // Parses the file written under name, with the work folder of the test.
  std::unique_ptr<CParserDRK> Parse(const std::string& name, const Bytes& bytes, ParseResult& result) {
    // The file has to be on disk before the parser runs, as the parser is given only its path.
    // Companion files with the same stem must also be written by the test before this call.
    const std::string path = data_.File(name);
    DrkFileBuilder::WriteBytes(path, bytes);
    auto parser = std::make_unique<CParserDRK>(work_.WidePath(), fs::path(path).u16string());
    parser->ParsaFile(result);
    return parser;
  }
  // Returns the first channel with that name, or null when there is none. The pointer is borrowed
  // from the parser, so the parser has to outlive it.
  const IRkChannel* Channel(const CParser& parser, const std::string& name) {
    for (const auto& c : parser.GetChannels()) {
      if (c && c->GetName() == name) return c.get();
    }
    return nullptr;
  }

  // Work and data folders are separate, so what the parser unpacks never mixes with the input
  // files. Both outlive the parsers, which are locals of the test bodies.
  ScopedTempFolder work_;
  ScopedTempFolder data_;
};

}  // namespace

// Lap durations are in milliseconds and the parsed times in microseconds. Each lap starts where
// the one before it ended, and a stored lap time changes only lapTime, never the start or end.
TEST_F(DrkParser, LapsOfSessionOneTakeTheLapTimeOrElseTheDuration) {
  DrkFileBuilder file(600);
  // Lap 2 lasts 61234 ms but stores a lap time of 60000 ms. It therefore ends at 61234 + 61234 =
  // 122468 ms while its lapTime is 60 s. Laps 1 and 3 store 0 and fall back to their duration.
  file.Add(SpeedRamp(1500)).Add(Lap{61234, 1, 1, 0}).Add(Lap{61234, 2, 1, 60000}).Add(Lap{20000, 3, 2, 0});
  file.Run(1).Run(2);
  ParseResult result;
  auto parser = Parse("laps.drk", file.Build(), result);
  ASSERT_TRUE(result.ok) << std::string(result.message.begin(), result.message.end());
  const SessionMap& sessions = parser->GetSessions();
  // Both runs land in the single session 1; the run of a lap survives only in its sessionNumber,
  // which is 2 for the third lap.
  ASSERT_EQ(sessions.size(), 1u);
  const SRkSession& session = *sessions.begin()->second;
  EXPECT_EQ(sessions.begin()->first, 1);
  ASSERT_EQ(session.laps.size(), 3u);
  struct Expected {
    uint64_t start, end, lapTime;
    uint8_t run;
  };
  const Expected expected[] = {
      {0, 61234000, 61234000, 1}, {61234000, 122468000, 60000000, 1}, {122468000, 142468000, 20000000, 2}};
  int n = 1;
  for (const Expected& e : expected) {
    // Laps are keyed by their number, which starts at 1, so n serves as key and as expected
    // lapNumber.
    const SRkLap& lap = *session.laps.at(n);
    EXPECT_EQ(lap.startTime, e.start) << n;
    EXPECT_EQ(lap.endTime, e.end) << n;
    EXPECT_EQ(lap.lapTime, e.lapTime) << n;
    EXPECT_EQ(lap.tagTime, e.end) << n;
    EXPECT_EQ(lap.sessionNumber, e.run) << n;
    EXPECT_EQ(lap.lapNumber, n) << n;
    EXPECT_EQ(lap.mark, 7) << n;
    EXPECT_EQ(lap.kind, 2) << n;
    ++n;
  }
}

TEST(DrkStartDateTime, FieldsAreClampedDayFirst) {
  struct Case {
    const char* text;
    int year, month, day, hour, minute, second;
  };
  // In the second case month 13 becomes 12, hour 25 becomes 23, minute 61 becomes 59 and second -3
  // becomes 0. Fields that are missing from the text take their lowest value, so an empty text
  // gives 1 January 2000 at midnight.
  const Case cases[] = {
      {"03-07-21 14:05:09", 2021, 7, 3, 14, 5, 9},
      {"05-13-23 25:61:-3", 2023, 12, 5, 23, 59, 0},
      {"31-12-99 23:59:59", 1999, 12, 31, 23, 59, 59},
      {"01-01-2024 00:00:00", 2100, 1, 1, 0, 0, 0},  // a four-digit year ends at the clamp
      {"31-02-24 08:00:00", 2024, 2, 29, 8, 0, 0},   // the day is kept within its month
      {"", 2000, 1, 1, 0, 0, 0},
      {"00-00-89", 2089, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::tm t = DrkStartDateTime(c.text);
    // std::tm counts years from 1900 and months from 0, hence the two offsets.
    EXPECT_EQ(t.tm_year + 1900, c.year) << c.text;
    EXPECT_EQ(t.tm_mon + 1, c.month) << c.text;
    EXPECT_EQ(t.tm_mday, c.day) << c.text;
    EXPECT_EQ(t.tm_hour, c.hour) << c.text;
    EXPECT_EQ(t.tm_min, c.minute) << c.text;
    EXPECT_EQ(t.tm_sec, c.second) << c.text;
  }
  // The weekday also proves the day-first order: 3 July 2021 was a Saturday, while 7 March 2021
  // was a Sunday.
  EXPECT_EQ(DrkStartDateTime("03-07-21 14:05:09").tm_wday, 6);  // a Saturday
}

// The record is filed under the device key, and its 64 bytes must equal those MakeDrkIdnRecord
// builds from the same device code, key and dotted hardware text.
TEST_F(DrkParser, IdentificationRecordCarriesDeviceCodeKeyAndHardwareText) {
  DrkFileBuilder file(700);
  file.Add(SpeedRamp(20)).Add(Lap{2000}).Run(1).DeviceCode(431).DeviceKey(0x01020304).Hardware(1, 2, 3);
  ParseResult result;
  auto parser = Parse("idn.drk", file.Build(), result);
  ASSERT_TRUE(result.ok);
  const IdentMap& idents = parser->GetSourceIdents();
  ASSERT_EQ(idents.size(), 1u);
  ASSERT_EQ(idents.count(0x01020304), 1u);
  const IdentRecord& record = idents.at(0x01020304).at(0);
  const SIdnRecord expected = MakeDrkIdnRecord(431, 0x01020304, u"01.02.03");
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()),
            std::vector<uint8_t>(expected.bytes, expected.bytes + 64));
  // Copied back into the record type so that its own tag, length and checksum rules are applied to
  // the stored bytes.
  SIdnRecord read;
  std::memcpy(read.bytes, record.data(), 64);
  EXPECT_TRUE(read.Validate());
  EXPECT_EQ(read.bytes[20], 1);
  EXPECT_EQ(read.bytes[21], 2);
  EXPECT_EQ(read.bytes[22], 3);
}

TEST_F(DrkParser, GpkSpeedChannelTakesTheMostFrequentStepAsItsPeriod) {
  struct Case {
    std::vector<int32_t> times;
    uint64_t period;
  };
  // Times are in milliseconds, periods in microseconds. The step from the start to the first point
  // counts too: 500, 1000, 1100 gives the steps 500, 500 and 100, so 500 wins. For 40, 80, 180,
  // 280 the steps 40 and 100 both occur twice and the smaller one is taken.
  const Case cases[] = {
      {{0, 100, 200, 300, 450}, 100000}, {{100, 200, 300}, 100000},       {{500, 1000, 1100}, 500000},
      {{40, 80, 180, 280}, 40000},       {{-100, 100, 200, 300}, 100000},  // the point before the start is
                                                                           // left out
  };
  int index = 0;
  for (const Case& c : cases) {
    // A stem of its own for each case keeps the parser from picking up the companion of an earlier
    // one.
    const std::string stem = "gpk" + std::to_string(index++);
    companion_test::GpkBuilder gpk(4400000.0, 700000.0, 4550000.0);
    for (size_t k = 0; k < c.times.size(); ++k) {
      gpk.Point({static_cast<double>(k), 0, 0, c.times[k], 3.0, 4.0, 0});
    }
    companion_test::WriteFile(data_.File(stem + ".gpk"), gpk.Build());
    DrkFileBuilder file(600);
    file.Add(SpeedRamp(20)).Add(Lap{2000}).Run(1);
    ParseResult result;
    auto parser = Parse(stem + ".drk", file.Build(), result);
    ASSERT_TRUE(result.ok) << stem;
    const IRkChannel* channel = Channel(*parser, "GPS Speed - GPK");
    ASSERT_NE(channel, nullptr) << stem;
    EXPECT_EQ(channel->GetUnits(), "km/h") << stem;
    EXPECT_EQ(channel->GetSamplePeriod(), c.period) << stem;
    EXPECT_TRUE(fs::is_directory(work_.Path() + "gpk/")) << stem;
  }
}

// The argument maps each step to how often it occurred. The first map is what the times 0, 100,
// 200, 300, 450 produce, and an empty map gives 0.
TEST(MostFrequentStep, SmallestOfEquallyFrequentSteps) {
  EXPECT_EQ(MostFrequentStep({{0, 1}, {100, 3}, {150, 1}}), 100);
  EXPECT_EQ(MostFrequentStep({{40, 2}, {100, 2}}), 40);
  EXPECT_EQ(MostFrequentStep({}), 0);
}

// A GPS step that differs from the logger step by more than 500 ms is a jump. The fix then gets
// the previous GPS time plus the logger step, and the same correction is applied to the fixes
// after it.
TEST(RepairGpsTimeSteps, JumpsOfTheGpsTimeFollowTheLoggerClock) {
  auto fix = [](uint32_t logger, uint32_t tow) { return FixBuilder().Logger(logger).Tow(tow).Build(); };
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> in;  // logger ms, GPS ms
    std::vector<uint32_t> tow;
  };
  // In the 5 s case the GPS step is 5100 against a logger step of 100, so 6100 becomes 1100 and
  // the correction of -5000 turns 6200 into 1200. A difference of exactly 500 is still accepted.
  // In the last case the jump is measured between the unrepaired times 6100 and 16200, which gives
  // a correction of -10000 and thus 6200.
  const Case cases[] = {
      {"steady", {{0, 1000}, {100, 1100}, {200, 1200}}, {1000, 1100, 1200}},
      {"a jump of 5 s", {{0, 1000}, {100, 6100}, {200, 6200}}, {1000, 1100, 1200}},
      {"within 500 ms", {{0, 1000}, {100, 1600}, {200, 1700}}, {1000, 1600, 1700}},
      {"week roll-over", {{0, 604799900}, {100, 0}, {200, 100}}, {604799900, 604800000, 604800100}},
      // The correction of a new jump replaces the previous one rather than adding to it.
      {"a second jump replaces the correction", {{0, 1000}, {100, 6100}, {200, 16200}}, {1000, 1100, 6200}},
  };
  for (const Case& c : cases) {
    std::vector<GpsFixRecord> fixes;
    for (const auto& [logger, tow] : c.in) fixes.push_back(fix(logger, tow));
    RepairGpsTimeSteps(fixes);
    std::vector<uint32_t> tows;
    for (const GpsFixRecord& f : fixes) tows.push_back(f.ITowMs());
    EXPECT_EQ(tows, c.tow) << c.what;
  }
}

TEST_F(DrkParser, RrkReadOutcomesAndTheirTexts) {
  companion_test::RrkBuilder valid;
  valid.Section({FixBuilder().Logger(0).Tow(1000), FixBuilder().Logger(100).Tow(1100),
                 FixBuilder().Logger(200).Tow(1200)});
  companion_test::RrkBuilder two;
  two.Section({FixBuilder().Logger(0), FixBuilder().Logger(100)});
  companion_test::RrkBuilder invalid;
  // Three fixes are needed here: a file with only two already ends in the "No points" text.
  invalid.Section(
      {FixBuilder().Type(0).Logger(0), FixBuilder().Type(5).Logger(100), FixBuilder().Type(0).Logger(200)});
  struct Case {
    const char* what;
    companion_test::Bytes bytes;
    bool ok;
    std::u16string text;
    size_t fixes;
  };
  const Case cases[] = {
      // The GPS source keeps every fix after the one that starts its clock.
      {"three valid fixes", valid.bytes(), true, u"", 2},
      {"two fixes", two.bytes(), false, u"No points in file RRK", 0},
      {"not an rrk file", companion_test::Bytes(100, 7), false, u"Can't read file RRK", 0},
      {"only invalid fixes", invalid.bytes(), false, u"No valid points in file RRK", 0},
  };
  for (const Case& c : cases) {
    const std::string path = data_.File("c.rrk");
    companion_test::WriteFile(path, c.bytes);
    CParserRRK rrk(work_.WidePath(), fs::path(path).u16string());
    // The target has no file of its own and is new for each case, so the fixes found in it can
    // only come from this ReadInto.
    CParserRRK target(work_.WidePath(), u"");
    const ParseResult result = rrk.ReadInto(target);
    EXPECT_EQ(result.ok, c.ok) << c.what;
    EXPECT_EQ(result.message, c.text) << c.what;
    std::vector<GpsFixRecord> kept;
    // After a failed read the source may be absent; kept then stays empty and matches the expected
    // 0.
    if (IRkGpsTrace* source = target.FindGpsSource("GPS")) source->GetRawFixes(kept);
    EXPECT_EQ(kept.size(), c.fixes) << c.what;
  }
}

TEST_F(DrkParser, DragRunInformationOnlyForDragDevices) {
  struct Case {
    uint32_t dragCode;
    bool drag;
  };
  // Codes 48 and 20001 count as drag devices, while 430 and the unset 0 do not.
  const Case cases[] = {{48, true}, {20001, true}, {430, false}, {0, false}};
  for (const Case& c : cases) {
    DrkFileBuilder file(600);
    file.Add(SpeedRamp(20)).Add(Lap{2000}).Run(1).DragDeviceCode(c.dragCode);
    ParseResult result;
    auto parser = Parse("drag" + std::to_string(c.dragCode) + ".drk", file.Build(), result);
    ASSERT_TRUE(result.ok) << c.dragCode;
    const SRkSession& session = *parser->GetSessions().begin()->second;
    // The three kinds of value are added up, as the test asks only whether there is any run
    // information, not which.
    const size_t values = session.textValues.size() + session.floatValues.size() + session.intValues.size();
    EXPECT_EQ(values > 0, c.drag) << c.dragCode;
  }
}
