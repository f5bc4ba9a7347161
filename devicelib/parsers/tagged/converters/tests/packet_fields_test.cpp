// Fields inside packet records: each converter reads its field of the record.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gps/geodesy.h"
#include "parsers/tagged/converters/converter.h"
#include "support_descriptor.h"

namespace {

// Builds a packet channel's code: quantity 26 in the low seven bits, the kind from bit 7 and the
// variant from bit 15. Packet(3, 2) is 26 + 384 + 65536 = 65946.
constexpr uint32_t Packet(uint32_t kind, uint32_t variant) {
  return 26 | (kind << 7) | (variant << 15);
}

// Copies as many bytes as the value's type has, which is why the calls spell out uint16_t or
// int32_t. memcpy also allows offsets that are not aligned for the type.
template <size_t N>
void Put(uint8_t (&record)[N], size_t at, const auto& value) {
  std::memcpy(record + at, &value, sizeof value);
}

// offsetIsZero is true, so a test passes the start of the record and the descriptor's value offset
// plays no part.
CConverter Field(uint32_t packet, uint32_t code, const SUnitDescriptor& unit, uint32_t width = 15,
                 uint32_t decimals = 5) {
  return CConverter(MakeDescriptor(26, packet), code, &unit, true, decimals, 0, width);
}

TEST(PacketFields, GpsFixRecordFields) {
  const SUnitDescriptor unit = MakeUnit(1, 0);
  uint8_t fix[56] = {};
  fix[14] = 3;
  fix[51] = 7;
  const GeodeticPosition where{45.5, -73.25, 120.0};
  const EcefCm ecef = GeodeticToEcefCm(where);
  Put(fix, 16, ecef.x);
  Put(fix, 20, ecef.y);
  Put(fix, 24, ecef.z);
  Put(fix, 28, uint32_t{150});  // position accuracy, cm
  // With the third component left at 0, 300 and 400 cm/s make 500 cm/s, the 18 km/h expected
  // below.
  Put(fix, 32, int32_t{300});
  Put(fix, 36, int32_t{400});
  Put(fix, 44, uint32_t{80});  // speed accuracy, cm/s
  // Whole centimetres lose a little of the position, so the exact comparisons use the position
  // converted back, and only the tolerant one uses 45.5.
  const GeodeticPosition back = FixToGeodetic(ecef);

  EXPECT_EQ(Field(Packet(3, 0), 690695, unit).ToFloat(fix), static_cast<float>(back.latitude));
  EXPECT_EQ(Field(Packet(3, 0), 690823, unit).ToFloat(fix), static_cast<float>(back.longitude));
  EXPECT_EQ(Field(Packet(3, 0), 688391, unit).ToFloat(fix), static_cast<float>(back.height));
  EXPECT_NEAR(Field(Packet(3, 0), 690695, unit).ToFloat(fix), 45.5, 1e-5);
  EXPECT_EQ(Field(Packet(3, 0), 688144, unit).ToFloat(fix), 18.0f);
  EXPECT_EQ(Field(Packet(3, 0), 694668, unit).ToFloat(fix), 1500.0f);
  // Written as the same float product that the callback computes, since the literal 0.8f might
  // differ in its last bit.
  EXPECT_EQ(Field(Packet(3, 0), 694676, unit).ToFloat(fix), 80.0f * 0.01f);  // single precision
  EXPECT_EQ(Field(Packet(3, 0), 693259, unit).ToFloat(fix), 7.0f);
  EXPECT_EQ(Field(Packet(3, 0), 694662, unit).ToFloat(fix), 3.0f);

  std::string text;
  EXPECT_TRUE(Field(Packet(3, 0), 690823, unit, 15, 2).Format(fix, text));
  EXPECT_EQ(text, std::string(11, ' ') + "73.25 W");
  EXPECT_TRUE(Field(Packet(3, 0), 690695, unit, 15, 2).Format(fix, text));
  EXPECT_EQ(text, std::string(11, ' ') + "45.50 N");
}

TEST(PacketFields, PvtAndTimingFields) {
  const SUnitDescriptor unit = MakeUnit(1, 0);
  uint8_t pvt[100] = {};
  Put(pvt, 36, int32_t{451234567});
  Put(pvt, 32, int32_t{-91234567});
  Put(pvt, 68, int32_t{5000});  // mm/s
  EXPECT_EQ(Field(Packet(3, 2), 690695, unit).ToFloat(pvt), static_cast<float>(451234567 * 1e-7));
  EXPECT_EQ(Field(Packet(3, 2), 690823, unit).ToFloat(pvt), static_cast<float>(-91234567 * 1e-7));
  EXPECT_FLOAT_EQ(Field(Packet(3, 2), 688144, unit).ToFloat(pvt), 18.0f);
  std::string text;
  Field(Packet(3, 2), 690823, unit, 15, 2).Format(pvt, text);
  // One digit less before the point than in 73.25 W gives one more space, so the text keeps its
  // total length.
  EXPECT_EQ(text, std::string(12, ' ') + "9.12 W");

  uint8_t lap[32] = {};
  Put(lap, 2, uint16_t{12});
  Put(lap, 4, int32_t{83456});
  // Sets bit 0 of byte 26, the flag that code 4870 reads.
  Put(lap, 26, uint16_t{1});
  EXPECT_EQ(Field(Packet(1, 0), 2443, unit).ToFloat(lap), 12.0f);
  EXPECT_EQ(Field(Packet(1, 0), 2450, unit).ToFloat(lap), 83456.0f);
  EXPECT_EQ(Field(Packet(1, 0), 4870, unit).ToFloat(lap), 1.0f);
  Field(Packet(1, 3), 2450, unit).Format(lap, text);
  // The raw time ends in 456 ms, but the expected text keeps only the hundredths and ends in 0.
  EXPECT_EQ(text, " 1:23.450");

  uint8_t lapB[8] = {};
  Put(lapB, 4, uint16_t{0x3005});
  EXPECT_EQ(Field(Packet(1, 1), 2443, unit).ToFloat(lapB), 5.0f);
  EXPECT_EQ(Field(Packet(1, 1), 6027, unit).ToFloat(lapB), 3.0f);

  uint8_t odo[12] = {};
  Put(odo, 0, uint32_t{3 * 3600 + 25 * 60});
  Field(Packet(5, 0), 5650, unit, 15).Format(odo, text);
  EXPECT_EQ(text, "  3:25");
  // The same 12300 seconds at width 4 leave room for the hours alone.
  Field(Packet(5, 0), 5650, unit, 4).Format(odo, text);
  EXPECT_EQ(text, "   3");

  uint8_t timing[16] = {};
  // One word carries both the lap's 83 seconds, from bit 20, and the standing 5, from bit 11.
  Put(timing, 0, uint32_t{(83u << 20) | (5u << 11)});
  Put(timing, 4, uint32_t{456});
  float out = 0;
  EXPECT_TRUE(Field(Packet(7, 0), 630034, unit).ConvertToFloat(timing, out));
  EXPECT_EQ(out, 83.0f * 100 + 45);
  EXPECT_TRUE(Field(Packet(7, 0), 630034, unit, 5, 2).Format(timing, text));
  EXPECT_EQ(text, "1:23.45");
  Field(Packet(7, 0), 630923, unit).Format(timing, text);
  EXPECT_EQ(text, "5");
  // Seconds of 2047 mark the lap as invalid even though the 456 ms in the second word are still
  // good.
  Put(timing, 0, uint32_t{2047u << 20});
  EXPECT_FALSE(Field(Packet(7, 0), 630034, unit).ConvertToFloat(timing, out));
  EXPECT_FALSE(Field(Packet(7, 0), 630034, unit).Format(timing, text));
  EXPECT_EQ(text, "err");
}

// The lookup fails in three ways: a code that is not in its table, an object without tables, and a
// position that object 1 doesn't have. Format still returns true and gives the placeholder text.
TEST(PacketFields, UnknownFieldsGiveInvalidConverters) {
  const SUnitDescriptor unit = MakeUnit(1, 0);
  const uint8_t raw[64] = {};
  for (const auto& [packet, code] :
       {std::pair{Packet(3, 0), 0x11u}, std::pair{Packet(2, 0), 0x11u}, std::pair{Packet(1, 7), 2450u}}) {
    CConverter converter = Field(packet, code, unit);
    EXPECT_FALSE(converter.IsValid());
    std::string text;
    EXPECT_TRUE(converter.Format(raw, text));
    EXPECT_EQ(text, "- -");
  }
  // The packet channel's own code converts by the descriptor's data type.
  EXPECT_FALSE(Field(Packet(3, 0), Packet(3, 0), unit).IsValid());
}

}  // namespace

#include "parsers/tagged/converters/lat_lon.h"

namespace {

TEST(LatLonChannels, StoredAsDoublesTimes1e7) {
  for (uint32_t code : {756231u, 756359u, 854535u, 854663u}) EXPECT_TRUE(IsLatLonCode(code));
  // These codes also have quantity 7 and object 20 or 21 but other positions (0, 0, 21 and 5), so
  // the position alone decides.
  for (uint32_t code : {0xA07u, 0xA87u, 0xA8A07u, 0x28A07u}) EXPECT_FALSE(IsLatLonCode(code));
  const int32_t raw = 451234567;
  double degrees = 0;
  ASSERT_TRUE(LatLonFromRaw(21, reinterpret_cast<const uint8_t*>(&raw), degrees));
  EXPECT_EQ(degrees, 451234567 * 1e-7);
  EXPECT_NEAR(degrees, 45.1234567, 1e-12);
  const float f = -912345670.0f;
  ASSERT_TRUE(LatLonFromRaw(6, reinterpret_cast<const uint8_t*>(&f), degrees));
  // A float can't hold -912345670 exactly, so the expected value starts from f and not from the
  // literal.
  EXPECT_EQ(degrees, static_cast<double>(f) * 1e-7);
  // Type 0 also has 4-byte samples but is refused, so the size alone doesn't qualify a type.
  EXPECT_FALSE(LatLonFromRaw(0, reinterpret_cast<const uint8_t*>(&raw), degrees));
}

}  // namespace
