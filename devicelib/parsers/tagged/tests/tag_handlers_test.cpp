// Tags of a built file, parsed by the tagged reader, as they land in the parser base.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>

#include "core/parser/progress_sink.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/tests/host_folder.h"
#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tagged_parser.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

// Each test builds a small tagged file in memory, has it written to a temporary folder and parsed,
// then compares what the parser's getters and session hold. A test usually starts from Accepted(),
// chains its tags and calls Parse, which leaves the outcome in result_ and the reader in parser_.
// The reference Parse returns is good only until the next Parse, which replaces the reader. The
// free functions below lay out event, odometer and named-value payloads, and can also produce ones
// that the reader drops.
class TaggedTags : public ::testing::Test {
 protected:
  // Parses the built file; ok and message of the result are kept.
  CParserVantor_2Gv4& Parse(const TaggedFileBuilder& file) {
    const std::string path = folder_.File("run.xrk");
    file.WriteTo(path);
    // The path is widened one char at a time, which is right only while it is plain ASCII.
    // Assigning the new parser destroys the one from an earlier Parse in the same test.
    parser_ = std::make_unique<CParserVantor_2Gv4>(GetNullGestInfoWIP(), folder_.WidePath(),
                                                   std::u16string(path.begin(), path.end()));
    parser_->ParsaFile(result_);
    return *parser_;
  }
  // A file the reader accepts, with whatever the test adds after its ident.
  static TaggedFileBuilder Accepted() {
    TaggedFileBuilder file;
    file.Src(430, 77);
    return file;
  }

  // Members are destroyed in reverse order, so the parser goes before the folder object that its
  // file was placed in.
  ScopedTempFolder folder_;
  std::unique_ptr<CParserVantor_2Gv4> parser_;
  ParseResult result_;
};

// Time at 0, second word at 4, declared text length at 8, zeros up to 16, then the text without a
// terminator. The declared length is a separate argument so that it can disagree with the text.
Bytes EventPayload(uint32_t timeMs, uint32_t one, uint16_t declared, const std::string& text) {
  Bytes out;
  Put<uint32_t>(out, timeMs);
  Put<uint32_t>(out, one);
  Put<uint16_t>(out, declared);
  out.resize(16, 0);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// Fixed 36 bytes: name at 0, word at 16, value at 20, flags at 32, the rest zero. A name of 16 or
// more characters fills its field and leaves no NUL.
Bytes OdometerPayload(const std::string& name, uint32_t word, uint32_t value, uint8_t flags) {
  Bytes out(36, 0);
  std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 16));
  PutAt<uint32_t>(out, 16, word);
  PutAt<uint32_t>(out, 20, value);
  out[32] = flags;
  return out;
}

// A 16-byte name field and a float make 20 bytes; extra appends zeros to give the payload a wrong
// size.
Bytes NamedValue(const std::string& name, float value, size_t extra = 0) {
  Bytes out(16, 0);
  std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 16));
  Put<float>(out, value);
  out.resize(out.size() + extra, 0);
  return out;
}

}  // namespace

TEST_F(TaggedTags, SessionTextsGoToTheCurrentSession) {
  TaggedFileBuilder file = Accepted();
  // The explicit length 8 keeps the NUL and the text after it, which a plain literal would lose at
  // the NUL.
  file.Text("RCR", std::string("Ann\0junk", 8))
      .Text("VEH", "Kart 125")
      .Text("CMP", "Winter cup")
      .Text("NTE", "wet")
      .Text("VTY", "Race")
      .Text("VET", "v1")
      .Text("TRK ", "Lonato")
      .Text("RACM", "Circuit")
      .Text("PRFD", "p")
      .Text("TRTY", "closed")
      .Text("HWNF", "HW 2.1")
      .Text("PDLT", "first")
      .Text("PDLT", "second")
      .Text("PDLG", "log")
      .Text("PDRL", "a,b,c,d,e")
      .Text("PDRL", "a");
  CParserVantor_2Gv4& parser = Parse(file);
  ASSERT_TRUE(result_.ok) << std::string(result_.message.begin(), result_.message.end());
  EXPECT_EQ(parser.GetRacerName(), "Ann");  // up to the first NUL
  EXPECT_EQ(parser.GetVehicleName(), "Kart 125");
  EXPECT_EQ(parser.GetChampionshipName(), "Winter cup");
  EXPECT_EQ(parser.GetNoteText(), "wet");
  EXPECT_EQ(parser.GetSessionTypeName(), "Race");
  EXPECT_EQ(parser.GetTrackName(), "Lonato");
  const SRkSession& session = *parser.GetCurrentSession();
  EXPECT_EQ(session.vetText, "v1");
  EXPECT_EQ(session.raceMode, "Circuit");
  EXPECT_EQ(session.prfdText, "p");
  EXPECT_EQ(session.trtyText, "closed");
  EXPECT_EQ(session.hardwareName, "HW 2.1");
  EXPECT_EQ(parser.PdltTexts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(parser.PdlgTexts(), std::vector<std::string>{"log"});
  ASSERT_EQ(parser.PdrlRecords().size(), 2u);
  // Only the first three commas split. The fourth field takes the remainder without its comma, so
  // "d,e" becomes "de".
  EXPECT_EQ(parser.PdrlRecords()[0], (PdrlRecord{"a", "b", "c", "de"}));
  EXPECT_EQ(parser.PdrlRecords()[1], (PdrlRecord{"a", "", "", ""}));
}

// The same tag name carries either plain text, as in the test above, or this 100-byte record with
// the name at 0 and a 64-bit value at 36.
TEST_F(TaggedTags, LongTrackTagIsATrackRecord) {
  Bytes record(100, 0);
  std::memcpy(record.data(), "Franciacorta", 12);
  PutAt<uint64_t>(record, 36, 0x1122334455667788ull);
  TaggedFileBuilder file = Accepted();
  file.Add("TRK ", 1, record);
  CParserVantor_2Gv4& parser = Parse(file);
  ASSERT_TRUE(result_.ok);
  EXPECT_EQ(parser.GetTrackName(), "Franciacorta");
  EXPECT_EQ(parser.GetTrackRecordValue(), 0x1122334455667788ull);
}

TEST_F(TaggedTags, EventsOdometersNamedValuesAndSpeedSensor) {
  // Offsets 0, 2 and 12 hold the three 16-bit numbers that come back below as the session's
  // integer values.
  Bytes speedSensor(16, 0);
  PutAt<uint16_t>(speedSensor, 0, 15);
  PutAt<uint16_t>(speedSensor, 2, 44);
  PutAt<uint16_t>(speedSensor, 12, 1850);
  TaggedFileBuilder file = Accepted();
  file.Add("EVT", 1, EventPayload(2500, 1, 4, "pit!"))
      .Add("EVT", 1, EventPayload(2600, 1, 5, "pit!"))  // declared length does not match
      .Add("EVT", 1, EventPayload(2700, 2, 4, "pit!"))  // second word is not 1
      .Add("EVT", 1, Bytes(15, 0))                      // shorter than its header
      .Add("EVT", 1, EventPayload(2800, 1, 3, {'a', 0, 'b'}))
      .Add("ODO", 1, OdometerPayload("Engine", 10, 500, 1))
      .Add("ODO", 1, OdometerPayload("Engine", 20, 800, 1))
      .Add("ODO", 1, OdometerPayload("Engine", 30, 900, 0))  // not valid
      .Add("ODO", 1, Bytes(35, 1))                           // short
      .Add("GNV", 1, NamedValue("Fuel", 12.5f))
      .Add("GNV", 1, NamedValue("Ignored", 1.0f, 1))        // 21 bytes
      .Add("GNV", 1, NamedValue("ABCDEFGHIJKLMNOP", 3.0f))  // name fills all 16 bytes
      .Add("SSP", 1, speedSensor)
      .Add("SSP", 1, Bytes(15, 9));
  CParserVantor_2Gv4& parser = Parse(file);
  ASSERT_TRUE(result_.ok);

  // Two of the five events survive. Times come back multiplied by 1000, so 2500 reads as 2500000.
  ASSERT_EQ(parser.Events().size(), 2u);
  EXPECT_EQ(parser.Events()[0], (std::pair<uint64_t, std::string>{2500000, "pit!"}));
  // The NUL inside the text is kept, unlike in the racer name, where the text ends at the first
  // one.
  EXPECT_EQ(parser.Events()[1], (std::pair<uint64_t, std::string>{2800000, std::string("a\0b", 3)}));

  std::vector<OdometerRecord> records;
  parser.GetOdometerRecords(u"Engine", records);
  ASSERT_EQ(records.size(), 2u);
  uint32_t firstWord = 0, lastWord = 0;
  float firstValue = 0, lastValue = 0;
  ASSERT_TRUE(parser.GetOdometerSpan(u"Engine", firstWord, lastWord, firstValue, lastValue));
  EXPECT_EQ(firstWord, 10u);
  EXPECT_EQ(lastWord, 20u);
  EXPECT_EQ(lastValue, 800.0f);

  const SRkSession& session = *parser.GetCurrentSession();
  // A name that fills its field is cut to 15 characters, so the final P is gone. Comparing the
  // whole map also proves that the 21-byte payload added nothing.
  EXPECT_EQ(session.floatValues, (std::map<std::string, float>{{"Fuel", 12.5f}, {"ABCDEFGHIJKLMNO", 3.0f}}));
  // Had the 15-byte payload of nines been read, these would be 0x0909 = 2313.
  EXPECT_EQ(session.intValues,
            (std::map<std::string, int32_t>{
                {"Drive Gear Teeth", 15}, {"Driven Gear Teeth", 44}, {"Wheel Circumference", 1850}}));
}

// Does not start from Accepted(), because its own ident would add another key to the map. The key
// is the 32-bit word at offset 12 of a tag's first record.
TEST_F(TaggedTags, IdentsAreKeyedByTheirFirstRecordAndTheFirstTagOfAKeyWins) {
  Bytes two = IdentBytes(430, 5);
  const Bytes second = IdentBytes(431, 6);
  two.insert(two.end(), second.begin(), second.end());
  TaggedFileBuilder file;
  file.Add("SRC", 1, two)
      .Add("SRC", 1, IdentBytes(999, 5))  // same key: dropped
      .Add("SRC", 1, Bytes(100, 0))       // not whole records: skipped
      .Add("SRC", 1, {})                  // no record: key -1
      .Add("iSLV", 1, IdentBytes(12, 40));
  CParserVantor_2Gv4& parser = Parse(file);
  ASSERT_TRUE(result_.ok);
  const IdentMap& source = parser.GetSourceIdents();
  // Two keys remain: 5, and 0xFFFFFFFF from the empty tag. The 100-byte payload is no multiple of
  // 64 and leaves no entry.
  ASSERT_EQ(source.size(), 2u);
  ASSERT_EQ(source.at(5).size(), 2u);
  // Byte 8 is the low byte of the device code, 431 & 0xFF = 175, so the second record of the tag
  // is still in second place.
  EXPECT_EQ(source.at(5)[1][8], 431 & 0xFF);
  EXPECT_TRUE(source.at(0xFFFFFFFFu).empty());
  ASSERT_EQ(parser.GetSlaveIdents().size(), 1u);
  EXPECT_EQ(parser.GetSlaveIdents().at(40).size(), 1u);
  EXPECT_EQ(parser.DeviceDescription(), u"device 430, serial 5");
}

TEST_F(TaggedTags, SessionDateTimeReadsTheMonthFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> tags;
    int year, month, day, hour, minute, second, weekday, yearDay;
  };
  // Fields follow std::tm: years since 1900, months and year days from 0. For 03/07/2021 that
  // gives 121, month 2 and year day 31 + 28 + 7 - 1 = 65. The tags may come in either order, the
  // later of two dates wins, and when both texts are rejected the result is 1 January 1990 at
  // midnight. A weekday of -1 skips the last two checks.
  const Case cases[] = {
      {"date and time", {{"TMD", "03/07/2021"}, {"TMT", "14:05:09"}}, 121, 2, 7, 14, 5, 9, 0, 65},
      {"dots in the time", {{"TMT", "09.30.00"}, {"TMD", "12/31/2024"}}, 124, 11, 31, 9, 30, 0, 2, 365},
      {"two dates, no time", {{"TMD", "02/28/2023"}, {"TMD", "02/29/2024"}}, 124, 1, 29, 0, 0, 0, 4, 59},
      {"leap day of 2000", {{"TMD", "02/29/2000"}, {"TMT", "23:59:59"}}, 100, 1, 29, 23, 59, 59, 2, 59},
      {"both fail their tests", {{"TMD", "03-07-2021"}, {"TMT", "14-05-09"}}, 90, 0, 1, 0, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    TaggedFileBuilder file = Accepted();
    for (const auto& [name, text] : c.tags) file.Text(name, text);
    CParserVantor_2Gv4& parser = Parse(file);
    ASSERT_TRUE(result_.ok) << c.what;
    const std::tm& tm = parser.GetDateTime();
    EXPECT_EQ(tm.tm_year, c.year) << c.what;
    EXPECT_EQ(tm.tm_mon, c.month) << c.what;
    EXPECT_EQ(tm.tm_mday, c.day) << c.what;
    EXPECT_EQ(tm.tm_hour, c.hour) << c.what;
    EXPECT_EQ(tm.tm_min, c.minute) << c.what;
    EXPECT_EQ(tm.tm_sec, c.second) << c.what;
    EXPECT_EQ(tm.tm_isdst, 0) << c.what;
    if (c.weekday >= 0) {
      EXPECT_EQ(tm.tm_wday, c.weekday) << c.what;
      EXPECT_EQ(tm.tm_yday, c.yearDay) << c.what;
    }
  }
}

TEST_F(TaggedTags, OneDateTimeTagAloneGivesTheCurrentDate) {
  TaggedFileBuilder file = Accepted();
  file.Text("TMD", "03/07/2021");
  std::tm now{};
  // The clock is read in local time before parsing; only the year is compared, as finer fields
  // could move on meanwhile.
  const std::time_t t = std::time(nullptr);
  localtime_r(&t, &now);
  CParserVantor_2Gv4& parser = Parse(file);
  ASSERT_TRUE(result_.ok);
  EXPECT_EQ(parser.GetDateTime().tm_year, now.tm_year);
}

TEST_F(TaggedTags, GpsTagsOfOtherReceiversAreIgnored) {
  TaggedFileBuilder file = Accepted();
  const GpsFixRecord fix =
      FixBuilder().Logger(1000).Tow(5000).Week(2300).Ecef(448000000, 120000000, 453000000);
  // One and the same fix goes in under three names, and the parse still succeeds without creating
  // a source.
  file.Gps(fix, "GPS2").Gps(fix, "BPS").Gps(fix, "GPS8");
  CParserVantor_2Gv4& parser = Parse(file);
  ASSERT_TRUE(result_.ok);
  EXPECT_EQ(parser.FindGpsSource("GPS2"), nullptr);
  EXPECT_EQ(parser.FindGpsSource("BPS"), nullptr);
  EXPECT_EQ(parser.RunningMaximum(), 0u);
}
