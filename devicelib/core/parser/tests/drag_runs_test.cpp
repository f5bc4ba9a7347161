/*
 * Checks how a drag run record is decoded into named values and how CParser applies those values
 * and the drag channel fixes. The record tests build a zeroed record, place fields at fixed byte
 * offsets and look up the decoded values by name. The parser tests plant a device code in an
 * identification record, add channels, call FixDragChannels and then read back names, function
 * codes and the stored device code. The expected offsets, scales and texts are written out as
 * literals, so a change of the record layout has to be made here too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "core/channels/parsed_channel.h"
#include "core/parser/tests/support/plain_parser.h"
#include "core/parser/tests/support/temp_folder.h"

namespace {

// A 4096-byte run record with fields placed at their offsets.
class RunRecordBuilder {
 public:
  // Zeroing makes fields that a test does not set read as zero or as empty text.
  RunRecordBuilder() { std::memset(record_.bytes, 0, sizeof record_.bytes); }
  template <typename T>
  RunRecordBuilder& Put(size_t offset, T value) {
    // Copying bytes allows unaligned offsets such as 507. Nothing checks the range, so offset plus
    // size must stay inside the record.
    std::memcpy(record_.bytes + offset, &value, sizeof value);
    return *this;
  }
  // No terminator is written; the zeroed bytes behind the text end it, unless another field is
  // placed directly after it.
  RunRecordBuilder& Text(size_t offset, const std::string& text) {
    std::memcpy(record_.bytes + offset, text.data(), text.size());
    return *this;
  }
  const SDrkRunRecord& Record() const { return record_; }

 private:
  SDrkRunRecord record_;
};

// The values are copied, so the map outlives the vector it was built from. If a name occurred
// twice, emplace would keep the first value.
std::map<std::string, DragRunValue> ByName(const std::vector<DragRunValue>& values) {
  std::map<std::string, DragRunValue> byName;
  for (const auto& value : values) byName.emplace(value.name, value);
  return byName;
}

// A parser from a logger with the given device code, holding channels of the given names.
class DragParser : public ::testing::Test {
 protected:
  // The code is stored in the record and also serves as the group key. FixDragChannels reads only
  // the record, from the group with the lowest key.
  void SetDevice(uint32_t code) {
    IdentRecord ident{};
    std::memcpy(ident.data() + 8, &code, 4);
    parser_.MutableSourceIdents()[code].push_back(ident);
  }
  // Reads the same record that FixDragChannels changes; SetDevice must have been called first,
  // since front() needs a record.
  uint32_t Device() {
    uint32_t code;
    std::memcpy(&code, parser_.GetSourceIdents().begin()->second.front().data() + 8, 4);
    return code;
  }
  IRkChannel* Channel(const std::string& name) {
    auto channel = std::make_unique<CParsedChannel<float>>(name, number_++, folder_.WidePath());
    // The channel object does not move when its unique_ptr does, so this pointer stays usable
    // while the parser owns the channel.
    IRkChannel* raw = channel.get();
    parser_.AddChannel(std::move(channel));
    return raw;
  }
  // Declared before parser_, which takes its path from the folder; the parser is therefore also
  // destroyed before the folder.
  ScopedTempFolder folder_;
  PlainParser parser_{folder_.WidePath(), u"/nonexistent/run.drk"};
  int number_ = 0;
};

}  // namespace

// 12345 is 0x3039, so its bytes are 39 30 00 00, and -90 as 16 bits is 0xFFA6, stored as A6 FF.
// The literals hold only on a little-endian host.
TEST(DragRunRecord, BuilderPlacesLittleEndianFieldsAtTheirOffsets) {
  RunRecordBuilder builder;
  builder.Put<uint32_t>(507, 12345).Put<int16_t>(611, -90);
  const uint8_t* bytes = builder.Record().bytes;
  EXPECT_EQ(bytes[507], 0x39);
  EXPECT_EQ(bytes[508], 0x30);
  EXPECT_EQ(bytes[509], 0x00);
  EXPECT_EQ(bytes[611], 0xA6);
  EXPECT_EQ(bytes[612], 0xFF);
}

TEST(DragRunRecord, ValuesComeOutInOrderWithTheirKinds) {
  RunRecordBuilder builder;
  builder.Put<uint8_t>(506, 2)
      .Text(64, "Final")
      .Put<int32_t>(2, 14)
      .Put<int32_t>(6, 42)
      .Put<float>(10, 78.5f)
      .Text(104, "Hooked well")
      .Put<uint8_t>(606, 3)
      .Put<uint8_t>(551, 1)
      .Put<uint32_t>(649, 1500)
      .Put<uint32_t>(1257, 6789)
      .Put<float>(1265, 7999.9f)
      .Put<float>(565, -12.7f)
      .Text(1103, "Jets 72");
  const std::vector<DragRunValue> values = ReadDragRunValues(builder.Record());
  // All values are listed even when their fields are zero: the builder sets 13 fields, yet 43
  // values come out.
  ASSERT_EQ(values.size(), 43u);
  EXPECT_STREQ(values.front().name, "Event");
  EXPECT_STREQ(values[20].name, "Reaction");
  EXPECT_STREQ(values.back().name, "Settings Comments");

  auto byName = ByName(values);
  EXPECT_EQ(byName.at("Event").text, "Elimination Run");
  EXPECT_EQ(byName.at("Run Name").text, "Final");
  EXPECT_EQ(byName.at("Drive Gear Teeth").kind, DragRunValue::Kind::Integer);
  EXPECT_EQ(byName.at("Drive Gear Teeth").intValue, 14);
  EXPECT_EQ(byName.at("Driven Gear Teeth").intValue, 42);
  EXPECT_EQ(byName.at("Wheel Circumference").kind, DragRunValue::Kind::Float);
  EXPECT_EQ(byName.at("Wheel Circumference").floatValue, 78.5f);
  EXPECT_EQ(byName.at("General Comments").text, "Hooked well");
  EXPECT_EQ(byName.at("Weather").text, "Night");
  EXPECT_EQ(byName.at("Lane").text, "Right");
  // Both times are stored in milliseconds and come out in seconds: 1500 gives 1.5 and 6789 gives
  // 6.789.
  EXPECT_FLOAT_EQ(byName.at("Time Start Offset").floatValue, 1.5f);
  EXPECT_FLOAT_EQ(byName.at("ET Prediction").floatValue, 6.789f);
  // The engine speeds are floats in the record but integers in the result, cut toward zero: 7999.9
  // gives 7999 and -12.7 gives -12, where rounding down would give -13.
  EXPECT_EQ(byName.at("Shift RPM").intValue, 7999);
  EXPECT_EQ(byName.at("Maximum RPM").intValue, -12);
  EXPECT_EQ(byName.at("Settings Comments").text, "Jets 72");
}

// The fine field counts ten-thousandths of a second, the other one milliseconds. A fine value of
// zero means that the milliseconds are used: 12345 gives 12.345.
TEST(DragRunRecord, TimingsPreferTheFineFieldAndFallBackToMilliseconds) {
  RunRecordBuilder coarse;
  coarse.Put<uint32_t>(507, 12345).Put<uint32_t>(1293, 0);
  EXPECT_FLOAT_EQ(ByName(ReadDragRunValues(coarse.Record())).at("Dial-In").floatValue, 12.345f);

  RunRecordBuilder fine;
  // The milliseconds alone would give 99.999, so the expected 12.3456 proves that the fine field
  // wins when both are set.
  fine.Put<uint32_t>(507, 99999).Put<uint32_t>(1293, 123456);
  EXPECT_FLOAT_EQ(ByName(ReadDragRunValues(fine.Record())).at("Dial-In").floatValue, 12.3456f);

  struct Case {
    const char* name;
    size_t fineOffset;
    size_t msOffset;
  };
  for (const Case& c : {Case{"Reaction", 1297, 511}, Case{"60'", 1301, 515}, Case{"330'", 1305, 519},
                        Case{"1/8th mile ET", 1309, 523}, Case{"Shift RPM Time", 1333, 1285},
                        Case{"RPM / Shaft 1:1 Time", 1337, 1289}, Case{"Time Car Reaction", 1325, 1281}}) {
    RunRecordBuilder builder;
    builder.Put<uint32_t>(c.msOffset, 2500);
    EXPECT_FLOAT_EQ(ByName(ReadDragRunValues(builder.Record())).at(c.name).floatValue, 2.5f) << c.name;
    // The 2500 milliseconds are still in the record, so the change from 2.5 to 1.25 comes from the
    // fine field alone.
    builder.Put<uint32_t>(c.fineOffset, 12500);
    EXPECT_FLOAT_EQ(ByName(ReadDragRunValues(builder.Record())).at(c.name).floatValue, 1.25f) << c.name;
  }
}

// Read as unsigned, the wind direction -90 would come out as 65446. The codes 7, 4 and 2 lie
// outside the known ones and give empty texts. The run name fills all 40 bytes from 64 to 103, so
// only the field's length can end it.
TEST(DragRunRecord, SignedWindDirectionUnknownCodesAndBoundedTexts) {
  RunRecordBuilder builder;
  builder.Put<int16_t>(611, -90).Put<uint8_t>(506, 7).Put<uint8_t>(606, 4).Put<uint8_t>(551, 2);
  // A run name without terminator stops where the comments begin.
  builder.Text(64, std::string(40, 'R')).Text(104, "next field");
  auto byName = ByName(ReadDragRunValues(builder.Record()));
  EXPECT_EQ(byName.at("Wind Direction").floatValue, -90.0f);
  EXPECT_EQ(byName.at("Event").text, "");
  EXPECT_EQ(byName.at("Weather").text, "");
  EXPECT_EQ(byName.at("Lane").text, "");
  EXPECT_EQ(byName.at("Run Name").text, std::string(40, 'R'));
}

// Covers the byte codes that the record tests leave out; event 2, weather 3 and lane 1 are checked
// there through a whole record.
TEST(DragRunRecord, ByteTexts) {
  EXPECT_EQ(DragEventText(0), u"Time Trial");
  EXPECT_EQ(DragEventText(1), u"Qualifying Run");
  EXPECT_EQ(DragWeatherText(1), u"Partly Cloudy");
  EXPECT_EQ(DragWeatherText(0), u"Sunny");
  EXPECT_EQ(DragLaneText(0), u"Left");
}

TEST_F(DragParser, RunInfoGoesIntoTheCurrentSessionAndOverwrites) {
  parser_.GetOrCreateLap(1, 1);
  // One name is set as an integer and as a float to show that the kinds are kept apart: the
  // record's float replaces 1.0, while the integer 80 survives.
  parser_.SetSessionIntValue(u"Wheel Circumference", 80);
  parser_.SetSessionFloatValue(u"Wheel Circumference", 1.0f);
  RunRecordBuilder builder;
  builder.Put<float>(10, 78.5f).Text(64, "Q2").Put<uint8_t>(506, 1);
  EXPECT_EQ(parser_.SetDragRunInfo(&builder.Record()), "");
  const SRkSession& session = *parser_.GetCurrentSession();
  EXPECT_EQ(session.floatValues.at("Wheel Circumference"), 78.5f);
  EXPECT_EQ(session.intValues.at("Wheel Circumference"), 80);
  EXPECT_EQ(session.textValues.at("Run Name"), "Q2");
  EXPECT_EQ(session.textValues.at("Event"), "Qualifying Run");
  // The record supplies 43 values, and the integer Wheel Circumference, kept in its own map, makes
  // 44.
  EXPECT_EQ(session.textValues.size() + session.floatValues.size() + session.intValues.size(), 44u);
}

TEST_F(DragParser, DragRaceModeTurnsDevice430Into431) {
  SetDevice(430);
  IRkChannel* egt = Channel("Exhaust Temp");
  IRkChannel* battery = Channel("Int Batt Voltage");
  IRkChannel* other = Channel("Oil Temp");
  // No lap exists yet, so this creates the waiting session, which is enough for FixDragChannels to
  // see the race mode.
  parser_.SetRaceModeText("drag 1320 ft");
  parser_.FixDragChannels();
  EXPECT_EQ(Device(), 431u);
  EXPECT_EQ(egt->GetName(), "EGT");
  EXPECT_EQ(egt->GetFunctionCode(), 262289u);
  EXPECT_EQ(battery->GetName(), "Battery");
  EXPECT_EQ(battery->GetFunctionCode(), 65941u);
  // A channel that the table does not list keeps both its name and its function code of 0.
  EXPECT_EQ(other->GetName(), "Oil Temp");
  EXPECT_EQ(other->GetFunctionCode(), 0u);
}

// Each text misses the accepted "drag 1320 ft" by little: a capital letter, a doubled space, a
// missing space, or no text at all. The code must stay 430, and without the change to 431 the
// channel keeps its name.
TEST_F(DragParser, RaceModeMustMatchExactly) {
  for (const char* mode : {"Drag 1320 ft", "drag  1320 ft", "drag 1320ft", ""}) {
    ScopedTempFolder folder;
    PlainParser parser(folder.WidePath(), u"/nonexistent/run.drk");
    IdentRecord ident{};
    const uint32_t code = 430;
    std::memcpy(ident.data() + 8, &code, 4);
    // The group key 1 differs from the code, which shows that the device is recognised by the
    // record's bytes and not by the key.
    parser.MutableSourceIdents()[1].push_back(ident);
    auto channel = std::make_unique<CParsedChannel<float>>("Exhaust Temp", 0, folder.WidePath());
    IRkChannel* raw = channel.get();
    parser.AddChannel(std::move(channel));
    parser.SetRaceModeText(mode);
    parser.FixDragChannels();
    uint32_t after;
    std::memcpy(&after, parser.GetSourceIdents().begin()->second.front().data() + 8, 4);
    EXPECT_EQ(after, 430u) << mode;
    EXPECT_EQ(raw->GetName(), "Exhaust Temp") << mode;
  }
}

// No setter runs here, so the parser has no current session and the race mode step is skipped; the
// table is chosen by 433 itself.
TEST_F(DragParser, Device433ChannelsAreFixedWithoutRaceMode) {
  SetDevice(433);
  IRkChannel* exhaust = Channel("Exhaust Temp");
  IRkChannel* temp2 = Channel("Temp2");
  IRkChannel* logger = Channel("Logger Temperature");
  IRkChannel* accel = Channel("AccelerometerX");
  IRkChannel* head = Channel("Temp1");
  parser_.FixDragChannels();
  EXPECT_EQ(Device(), 433u);
  EXPECT_EQ(exhaust->GetName(), "EGT");
  EXPECT_EQ(exhaust->GetFunctionCode(), 262289u);
  // Two channels now share the name EGT: the fixes rename without making names unique.
  EXPECT_EQ(temp2->GetName(), "EGT");
  EXPECT_EQ(logger->GetName(), "LoggerT");
  EXPECT_EQ(logger->GetFunctionCode(), 65553u);
  // This fix sets a function code without changing the name.
  EXPECT_EQ(accel->GetName(), "AccelerometerX");
  EXPECT_EQ(accel->GetFunctionCode(), 4355u);
  EXPECT_EQ(head->GetName(), "CHT");
  EXPECT_EQ(head->GetFunctionCode(), 196625u);
}

// The four codes must lead to the same function codes. Each gets a fresh parser, because only the
// first group's device code is read and a second code in the same parser could go unnoticed.
TEST_F(DragParser, Device48FamilyGetsCodesButKeepsNames) {
  for (uint32_t code : {48u, 59u, 60u, 20001u}) {
    ScopedTempFolder folder;
    PlainParser parser(folder.WidePath(), u"/nonexistent/run.drk");
    IdentRecord ident{};
    std::memcpy(ident.data() + 8, &code, 4);
    parser.MutableSourceIdents()[5].push_back(ident);
    auto temp1 = std::make_unique<CParsedChannel<float>>("TEMP1", 0, folder.WidePath());
    auto temp2 = std::make_unique<CParsedChannel<float>>("TEMP2", 1, folder.WidePath());
    IRkChannel* t1 = temp1.get();
    IRkChannel* t2 = temp2.get();
    parser.AddChannel(std::move(temp1));
    parser.AddChannel(std::move(temp2));
    parser.FixDragChannels();
    EXPECT_EQ(t1->GetName(), "TEMP1");
    EXPECT_EQ(t1->GetFunctionCode(), 262289u) << code;
    EXPECT_EQ(t2->GetFunctionCode(), 196625u) << code;
  }
}

// Covers both ways in which the code can be absent: no group at all, and then a group whose record
// list is empty, where reading the first record would be undefined behaviour.
TEST_F(DragParser, NoDeviceCodeChangesNothing) {
  IRkChannel* rpm = Channel("RPM");
  parser_.SetRaceModeText("drag");
  parser_.FixDragChannels();
  EXPECT_EQ(rpm->GetFunctionCode(), 0u);
  parser_.MutableSourceIdents()[1];  // a group without records
  parser_.FixDragChannels();
  EXPECT_EQ(rpm->GetFunctionCode(), 0u);
}
