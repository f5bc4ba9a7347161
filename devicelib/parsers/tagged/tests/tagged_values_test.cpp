// Units and values of the channels that loggers carry most, and the names their descriptors give
// them, from tagged files encoded by hand and opened through the real library. Every expected
// value is the raw number times the unit's scale plus its offset, worked out by hand in the
// precision the format asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "parsers/tagged/tests/support/hand_encoded_file.h"

namespace {

using namespace hand_encoded;

class TaggedValues : public HandEncodedFile {};

// quantity | object << 7 | position << 15
constexpr uint32_t Code(uint32_t quantity, uint32_t object, uint32_t position) {
  return quantity | object << 7 | position << 15;
}

// A 56-byte fix: gpsFix at 14, the ECEF velocity in cm/s at 32, 36 and 40, satellites at 51.
Bytes Fix(uint8_t gpsFix, int32_t vx, int32_t vy, int32_t vz, uint8_t satellites) {
  Bytes fix(56, 0);
  fix[14] = gpsFix;
  for (int i = 0; i < 4; ++i) {
    fix[32 + i] = static_cast<uint8_t>(static_cast<uint32_t>(vx) >> (8 * i));
    fix[36 + i] = static_cast<uint8_t>(static_cast<uint32_t>(vy) >> (8 * i));
    fix[40 + i] = static_cast<uint8_t>(static_cast<uint32_t>(vz) >> (8 * i));
  }
  fix[51] = satellites;
  return fix;
}

// An i16 followed by a text, in a sample of size bytes.
Bytes TextedI16(int16_t value, const char* text, size_t size) {
  Bytes sample = Le(static_cast<uint16_t>(value), 2);
  for (const char* c = text; *c; ++c) sample.push_back(static_cast<uint8_t>(*c));
  sample.resize(size, 0);
  return sample;
}

}  // namespace

TEST_F(TaggedValues, CommonChannelsComeOutInTheirDefaultUnitsWithTheirScales) {
  struct Case {
    uint32_t code;
    uint32_t dataType;
    uint32_t size;
    const char* name;
    Bytes sample;
    const char* unit;
    double value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {0xF, 1, 2, "Engine RPM", Le(8500, 2), "rpm", 8500},
      {0x10, 6, 4, "Speed", F32(123.5f), "km/h", 123.5},
      // The detail bits of a wheel speed take no part in finding its family.
      {0x5070010, 6, 4, "Wheel FL", F32(88.25f), "km/h", 88.25},
      {0xA8010, 4, 2, "GPS Speed", Le(200, 2), "km/h", 200},
      {0x1091, 1, 2, "Water Temp", Le(0xFFFB, 2), "C", -5},
      {0x91, 6, 4, "Air Temp", F32(21.5f), "C", 21.5},
      {0xB8E, 6, 4, "Oil Press", F32(4.25f), "bar", 4.25},
      {0x20E, 4, 2, "Brake Press", Le(0xCFFE, 2), "bar", 0},  // missing
      {0x1183, 6, 4, "Lateral G", F32(-1.25f), "g", -1.25},
      // No offset of -1 on the vertical axis: the converter applies the unit alone.
      {0x1203, 6, 4, "Vertical G", F32(1.0f), "g", 1},
      {0xE81, 5, 1, "Throttle", {87}, "%", 87},
      {0xE8C, 2, 1, "Throttle Pos", {0xFD}, "mm", -3},
      {0xD84, 6, 4, "Steering", F32(-90.5f), "deg", -90.5},
      {0x1205, 6, 4, "Yaw Rate", F32(12.0f), "deg/s", 12},
      // The profile shows every velocity in km/h, the shock's m/s times 3.6.
      {0x2994, 6, 4, "Shock Vel", F32(0.5f), "km/h", static_cast<double>(0.5f * 3.6f)},
      {0x61F, 11, 2, "Gear", Le(0xFFFF, 2), "gear", -1},
      {0x61F, 15, 8, "Gear R", TextedI16(7, "R", 8), "gear", -1},
      {0x61F, 15, 8, "Gear N", TextedI16(7, "N", 8), "gear", 0},
      {0x606, 15, 8, "Gear 5", TextedI16(9, "5", 8), "#", 5},
      {0x61F, 15, 8, "Gear x", TextedI16(9, "x", 8), "gear", 9},
      // Not a gear code: the number, whatever the text.
      {0xF, 15, 8, "Texted RPM", TextedI16(9, "5", 8), "rpm", 9},
      {0x11, 16, 32, "Texted Temp", TextedI16(-2, "cold", 32), "C", -2},
      // Samples in millivolts and metres, shown in V and km.
      {0x195, 4, 2, "Battery", Le(12600, 2), "V", static_cast<double>(12600.0f * 0.001f)},
      {0x195, 20, 2, "Battery Half", Le(0x4000, 2), "V", static_cast<double>(2.0f * 0.001f)},
      {0x1608, 3, 4, "Odometer", Le(12345, 4), "km",
       static_cast<double>(static_cast<float>(12345.0 * static_cast<double>(0.001f)))},
      {0x1688, 0, 4, "Trip", Le(static_cast<uint32_t>(-1000), 4), "km",
       static_cast<double>(-1000.0f * 0.001f)},
      {0xC9E, 6, 4, "AFR", F32(14.5f), "A/F", 14.5},
      {0x4091E, 6, 4, "Lambda", F32(0.95f), "lambda", static_cast<double>(0.95f)},
      {0x992, 12, 4, "Lap Time", Le(83456, 4), " ", 83456},
      {0xB8992, 0, 4, "ECU Lap Time", Le(8345, 4), "cs", 8345},
      {Code(11, 96, 5), 5, 1, "ECU Hour", {14}, "#", 14},
      // Latitude at the deprecated ECU position: the family of plain latitudes, a float channel.
      {Code(7, 20, 5), 6, 4, "Latitude", F32(45.5f), "deg", 45.5},
      // The ECU latitude is kept in double precision, which no logger channel exports.
      {0xB8A07, 21, 4, "ECU Latitude", Le(451234567, 4), nullptr, 0},
      {0x1C, 0, 4, "Free", Le(4000000, 4), "", 4000000},
      {0xF, 3, 4, "U32 Missing", Le(0xFFFFCFFEu, 4), "rpm", 0},
      {0xF, 40, 8, "Double", F64(1.5), "rpm", 1.5},
      {0xF, 40, 8, "Double NaN", F64(nan), "rpm", 0},
      // Speed from the ECEF velocity, |(300, 400, 0)| cm/s = 18 km/h; fewer than 4 satellites: 0.
      {0x10, 8, 56, "Fix Speed", Fix(3, 300, 400, 0, 6), "km/h", 18},
      {0x10, 8, 56, "Fix Weak", Fix(3, 300, 400, 0, 3), "km/h", 0},
      {0x10, 8, 56, "Fix None", Fix(0, 300, 400, 0, 9), "km/h", 0},
      // Plain numbers: no unit, the byte as it is.
      {0xF, 13, 1, "Bits", {0xFF}, "", 255},
      // Read by the plain-number converter, not as the numbers of the set bits (which give 18).
      {0xF, 13, 1, "Bits 81", {0x81}, "", 129},
      {0x10, 21, 4, "Signed Speed", Le(static_cast<uint32_t>(-250), 4), "km/h", -250},
      {0x992, 7, 28, "Lap Record", Bytes(28, 9), " ", 0},
      // No converter for a text: the channel stores 0.
      {0xF, 36, 8, "Text", TextedI16(0x3132, "34", 8), "rpm", 0},
  };
  std::vector<Channel> channels;
  for (size_t i = 0; i < cases.size(); ++i)
    channels.push_back(
        {static_cast<uint16_t>(i + 1), cases[i].code, cases[i].dataType, cases[i].size, cases[i].name});
  Bytes file = Start(channels);
  for (size_t i = 0; i < cases.size(); ++i)
    PutBytes(file, Packet('S', 1000, static_cast<uint16_t>(i + 1), cases[i].sample));
  End(file);

  const std::vector<ChannelSeen> seen = Open(file);
  size_t next = 0;
  for (const Case& c : cases) {
    if (!c.unit) continue;
    ASSERT_LT(next, seen.size()) << c.name;
    ExpectChannel(seen[next++], {c.name, c.unit, {{0, c.value}}}, c.name);
  }
  EXPECT_EQ(next, seen.size());
}

TEST_F(TaggedValues, NamesOfDescriptorsAndWhichDescriptorsMakeChannels) {
  const uint32_t lapPacket = Code(26, 1, 3);
  const std::vector<Channel> channels = {
      {1, 0xF, 1, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},  // 32 bytes, no NUL
      {2, 0xF, 1, 2, "_Oil%Temp_ "},
      {3, 0xF, 1, 2, "No Raw", 100000, 0, 255},  // not acquired, but without raw data: kept
      {4, 0xF, 1, 2, "Speed", 100000, 0, 0},     // not acquired: skipped, its name still counts
      {5, 0xF, 1, 2, "Speed"},
      {6, 0xF, 1, 0, "Empty"},  // no sample size: skipped
      {7, 0xF, 1, 2, "RPM"},
      {8, 0xF, 1, 2, "RPM"},
      {9, 0xF, 1, 2, "RPM dup 1"},
      {10, 0xF, 1, 2, "Replaced"},
      {10, 0xF, 1, 2, "Solo"},  // the later descriptor of an index is the one that counts
      {11, 0xF, 1, 2, "Replaced"},
      {12, lapPacket, 7, 20, "Lap"},  // a packet channel's name counts too
      {13, 0xF, 1, 2, "Lap"},
  };
  Bytes file = Start(channels);
  // A later configuration tag adds a channel whose name one of the first tag already has.
  // Names are compared as the channels show them, '_' and '%' as blanks.
  PutBytes(file, Configuration({{14, 0x11, 1, 2, "Solo"}, {15, 0xF, 1, 2, "Oil_Temp"}}));
  PutBytes(file, Configuration({{18, 0xF, 1, 2, "Solo"}}));
  for (uint16_t id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 18})
    PutBytes(file, Packet('S', 1000, id, Le(id, 2)));
  End(file);

  const std::vector<ChannelSeen> seen = Open(file);
  const std::vector<ChannelSeen> expected = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "rpm", {{0, 1}}},
      {"Oil Temp", "rpm", {{0, 2}}},
      {"No Raw", "rpm", {{0, 3}}},
      {"Speed dup 1", "rpm", {{0, 5}}},
      {"RPM dup 2", "rpm", {{0, 7}}},
      {"RPM dup 3", "rpm", {{0, 8}}},
      {"RPM dup 1", "rpm", {{0, 9}}},
      {"Solo", "rpm", {{0, 10}}},
      {"Replaced", "rpm", {{0, 11}}},
      {"Lap dup 1", "rpm", {{0, 13}}},
      {"Solo dup 1", "C", {{0, 14}}},
      {"Oil Temp dup 1", "rpm", {{0, 15}}},
      {"Solo dup 2", "rpm", {{0, 18}}},
  };
  ExpectChannels(seen, expected);
}

TEST_F(TaggedValues, ASampleShorterThanWhatItsValueReadsMakesNoChannel) {
  const std::vector<Channel> channels = {
      {1, 0xF, 32, 4, "Time In Four"},  // a time in ms is read from its first 4 bytes of 12
      {2, 0xF, 0, 2, "Half An I32"},    // an i32 in 2 bytes
      {3, 0xF, 16, 4, "Short Text"},    // its value is the i16; only its text runs to byte 32
      {4, 0xF, 10, 4, "Date Title"},    // a title reads nothing: value 0
      {5, 0xF, 32, 12, "Time In Twelve"},
  };
  Bytes file = Start(channels);
  PutBytes(file, Packet('S', 1000, 1, Le(1500, 4)));
  PutBytes(file, Packet('S', 1000, 2, Le(7, 2)));
  PutBytes(file, Packet('S', 1000, 3, Le(7, 4)));
  PutBytes(file, Packet('S', 1000, 4, Le(7, 4)));
  Bytes twelve = Le(2500, 4);
  twelve.resize(12, 0);
  PutBytes(file, Packet('S', 1000, 5, twelve));
  End(file);

  const std::vector<ChannelSeen> seen = Open(file);
  const std::vector<ChannelSeen> expected = {
      {"Time In Four", "rpm", {{0, 1500}}},
      {"Short Text", "rpm", {{0, 7}}},
      {"Date Title", "rpm", {{0, 0}}},
      {"Time In Twelve", "rpm", {{0, 2500}}},
  };
  ExpectChannels(seen, expected);
}

TEST_F(TaggedValues, AChannelTooShortToReadKeepsItsBytesInItsGroup) {
  // Group 5: A (f32), an i32 given 2 bytes, C (f32): 10 bytes a packet.
  const std::vector<Channel> channels = {
      {1, 0xF, 6, 4, "A"},
      {2, 0xF, 0, 2, "Narrow"},
      {3, 0xF, 6, 4, "C"},
  };
  Bytes group = Le(5, 2);
  PutBytes(group, Le(3, 2));
  for (uint16_t member : {1, 2, 3}) PutBytes(group, Le(member, 2));
  Bytes definitions;
  PutBytes(definitions, Tag("GRP", group));
  Bytes file = Start(channels, definitions);
  for (int k = 0; k < 3; ++k) {
    Bytes samples = F32(static_cast<float>(k));
    PutBytes(samples, Le(7, 2));
    PutBytes(samples, F32(static_cast<float>(-k)));
    PutBytes(file, Packet('G', 1000 + 100 * static_cast<uint32_t>(k), 5, samples));
  }
  End(file);
  const std::vector<ChannelSeen> expected = {
      {"A", "rpm", {{0, 0}, {0.1, 1}, {0.2, 2}}},
      {"C", "rpm", {{0, 0}, {0.1, -1}, {0.2, -2}}},
  };
  ExpectChannels(Open(file), expected);
}

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The profile with the default unit of one quantity changed: the first "Unit" after the
// quantity's element.
bool SetQuantityUnit(std::string& profile, int quantity, const std::string& from, const std::string& to) {
  const size_t element = profile.find("<PhysicalQuantity Val=\"" + std::to_string(quantity) + "\"");
  if (element == std::string::npos) return false;
  const std::string old = "Unit=\"" + from + "\"";
  const size_t unit = profile.find(old, element);
  if (unit == std::string::npos) return false;
  profile.replace(unit, old.size(), "Unit=\"" + to + "\"");
  return true;
}

}  // namespace

TEST_F(TaggedValues, ChannelsComeOutInTheUnitsOfTheUsersProfile) {
  const std::vector<Channel> channels = {
      {1, 0x1091, 1, 2, "Water Temp"},  {2, 0xB91, 6, 4, "Oil Temp"}, {3, 0x10, 6, 4, "Speed"},
      {4, 0x5070010, 4, 2, "Wheel FL"}, {5, 0x20E, 6, 4, "Brake"},    {6, 0x8E, 6, 4, "Air Press"},
      {7, 0x1183, 6, 4, "Lateral G"},
  };
  Bytes file = Start(channels);
  PutBytes(file, Packet('S', 1000, 1, Le(100, 2)));
  PutBytes(file, Packet('S', 1000, 2, F32(-40.0f)));
  PutBytes(file, Packet('S', 1000, 3, F32(100.0f)));
  PutBytes(file, Packet('S', 1000, 4, Le(80, 2)));
  PutBytes(file, Packet('S', 1000, 5, F32(10.0f)));
  PutBytes(file, Packet('S', 1000, 6, F32(1.0f)));
  PutBytes(file, Packet('S', 1000, 7, F32(1.5f)));
  End(file);
  // The first open makes the profile with its defaults.
  ASSERT_EQ(Open(file).size(), channels.size());
  library_.reset();
  const std::string path = HostFile("user/profiles/units.xml");
  std::string profile = ReadText(path);
  ASSERT_TRUE(SetQuantityUnit(profile, 17, "C", "F")) << profile;
  ASSERT_TRUE(SetQuantityUnit(profile, 16, "km/h", "mph")) << profile;
  ASSERT_TRUE(SetQuantityUnit(profile, 14, "bar", "psi")) << profile;
  ASSERT_TRUE(SetQuantityUnit(profile, 3, "g", "m/s2")) << profile;
  WriteBytes(path, Bytes(profile.begin(), profile.end()));
  Load();

  const std::vector<ChannelSeen> seen = Open(file);
  const std::vector<ChannelSeen> expected = {
      {"Water Temp", "F", {{0, static_cast<double>(100.0f * 1.8f + 32.0f)}}},
      {"Oil Temp", "F", {{0, static_cast<double>(-40.0f * 1.8f + 32.0f)}}},
      {"Speed", "mph", {{0, static_cast<double>(100.0f * 0.621371f)}}},
      {"Wheel FL", "mph", {{0, static_cast<double>(80.0f * 0.621371f)}}},
      // The brake fluid keeps the unit its own entry was given when the profile was made.
      {"Brake", "bar", {{0, 10}}},
      {"Air Press", "psi", {{0, static_cast<double>(1.0f * 14.5038f)}}},
      {"Lateral G", "m/s2", {{0, static_cast<double>(1.5f * 9.80665f)}}},
  };
  ExpectChannels(seen, expected);
}

TEST_F(TaggedValues, ReservedRawCodesAndNonNumbersGiveTheirFallbackValues) {
  struct Case {
    uint32_t dataType;
    uint32_t size;
    Bytes sample;
    double value;
  };
  const Case cases[] = {
      {0, 4, Le(0xFFFFCFFDu, 4), 0},
      {0, 4, Le(0xFFFFCFFEu, 4), 0},
      {0, 4, Le(0xFFFFCFFFu, 4), 0},
      {0, 4, Le(0xFFFFCFFCu, 4), -12292},  // next to the reserved codes: a number
      {1, 2, Le(0xCFFC, 2), -12292},
      {1, 2, Le(0xCFFD, 2), 0},
      {4, 2, Le(0xCFFD, 2), 0},
      {4, 2, Le(0xCFFC, 2), 53244},
      {3, 4, Le(0xFFFFCFFDu, 4), 0},
      // Worked out in double precision, then kept as a float.
      {3, 4, Le(0xFFFFCFFCu, 4), static_cast<double>(static_cast<float>(4294955004.0))},
      {6, 4, Le(0xFF800000u, 4), 0},  // -infinity
      {40, 8, F64(-std::numeric_limits<double>::infinity()), 0},
      {20, 2, Le(0x7C00, 2), 0},
      {20, 2, Le(0xFC00, 2), 0},
      {20, 2, Le(0xC000, 2), -2},
      // Gears: at least -10, a reserved code -10, no scale.
      {11, 2, Le(0xCFFF, 2), -10},
      {11, 2, Le(12, 2), 12},
      {11, 2, Le(0xFFF6, 2), -10},
  };
  std::vector<Channel> channels;
  Bytes samples;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const uint16_t id = static_cast<uint16_t>(i + 1);
    channels.push_back({id, cases[i].dataType == 11 ? 0x61Fu : 0xFu, cases[i].dataType, cases[i].size,
                        "C" + std::to_string(id)});
    PutBytes(samples, Packet('S', 1000, id, cases[i].sample));
  }
  Bytes file = Start(channels);
  PutBytes(file, samples);
  End(file);
  const std::vector<ChannelSeen> seen = Open(file);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_EQ(seen[i].samples.size(), 1u) << i;
    EXPECT_EQ(seen[i].samples[0].value, cases[i].value) << "case " << i;
  }
}
