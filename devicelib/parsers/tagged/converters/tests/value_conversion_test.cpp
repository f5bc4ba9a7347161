// Raw samples of every numeric data type through CConverter, against results computed outside
// the code (expected_values.py, Python's struct 'f' and 'e' formats).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/numeric/raw_sample.h"
#include "parsers/tagged/converters/converter.h"
#include "parsers/tagged/converters/data_types.h"
#include "support_descriptor.h"

namespace {

// One row of the outside model's table: a raw sample, the unit's scale and offset, and the results
// they must give.
struct ExpectedConversion {
  const char* note;
  uint32_t dataType;
  // Long enough for the 56-byte record of type 8, whose value function reads as far as byte 51;
  // shorter samples use the front bytes.
  uint8_t raw[56];
  float scale;
  float offset;
  // The float is kept as its bit pattern, so the comparison is exact and no decimal rounding
  // enters the table.
  uint32_t floatBits;
  // The test asks just whether this is zero: zero means an ordinary value, anything else a special
  // one.
  uint32_t flags;
  double asDouble;
};

const ExpectedConversion kCases[] = {
#include "expected_values.inc"
};

TEST(ValueConversion, EveryDataTypeMatchesTheOutsideModel) {
  size_t checked = 0;
  for (const ExpectedConversion& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.note << " type " << c.dataType << " scale " << c.scale << " offset "
                                    << c.offset);
    const SUnitDescriptor unit = MakeUnit(c.scale, c.offset);
    CConverter converter(MakeDescriptor(c.dataType), 0x11, &unit, true, 5, 0, 15);
    ASSERT_TRUE(converter.IsValid());
    const float expected = std::bit_cast<float>(c.floatBits);
    const float value = converter.ToFloat(c.raw);
    // A NaN never compares equal and can have many bit patterns, so for NaN only its kind is
    // checked; other values must agree to the last bit.
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(value));
    else
      EXPECT_EQ(std::bit_cast<uint32_t>(value), c.floatBits) << value << " expected " << expected;
    EXPECT_EQ(std::bit_cast<uint32_t>(converter.ToValue(c.raw)), std::bit_cast<uint32_t>(value));

    // The start value of -1 makes an output that was left unwritten show up in the next
    // comparison.
    float out = -1;
    // The return value tells ordinary from special samples, but the output must equal ToFloat's
    // result in both cases.
    EXPECT_EQ(converter.ConvertToFloat(c.raw, out), c.flags == 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(out), std::bit_cast<uint32_t>(value));

    double d = -1;
    const bool plain = converter.ConvertToDouble(c.raw, d);
    EXPECT_EQ(plain, c.flags == 0);
    if (!plain) {
      EXPECT_EQ(d, 0.0);
    }
    const double asDouble = converter.ToDouble(c.raw);
    if (std::isnan(c.asDouble))
      EXPECT_TRUE(std::isnan(asDouble));
    else
      EXPECT_EQ(asDouble, c.asDouble);
    ++checked;
  }
  // The loop would also pass on a table cut short, so the number of rows is checked as well.
  EXPECT_GT(checked, 700u);
}

// Runs through all 65536 patterns. The counter is 32 bits wide because a 16-bit one would wrap to
// 0 after 0xFFFF and never end the loop.
TEST(ValueConversion, HalfPrecisionDecodesEveryPatternLikeTheFloatItStandsFor) {
  // Every half value is exactly a float: decoding then encoding back must give the same bits.
  for (uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
    const float f = HalfToFloat(static_cast<uint16_t>(bits));
    const uint32_t exponent = (bits >> 10) & 0x1F;
    // All exponent bits set with a nonzero fraction is a NaN, which no equality check can match.
    if (exponent == 0x1F && (bits & 0x3FF)) {
      EXPECT_TRUE(std::isnan(f)) << bits;
      continue;
    }
    // The value is rebuilt from the bit fields without HalfToFloat. Exponent 0 has no implied
    // leading bit, so 0x0001 is 2^-24; otherwise 1024 is added, so 0x3C00, with exponent 15, is
    // 1024 * 2^-10 = 1.
    const double magnitude = exponent == 0
                                 ? std::ldexp(bits & 0x3FF, -24)
                                 : std::ldexp(1024 + (bits & 0x3FF), static_cast<int>(exponent) - 25);
    const double expected = exponent == 0x1F ? std::numeric_limits<double>::infinity() : magnitude;
    EXPECT_EQ(static_cast<double>(f), (bits & 0x8000) ? -expected : expected) << std::hex << bits;
  }
}

TEST(ValueConversion, ReservedCodesDependOnTheWidth) {
  const SUnitDescriptor unit = MakeUnit(1, 0);
  struct Case {
    uint32_t type;
    // Bytes are low first, so 0xFD, 0xCF reads as 0xCFFD; bytes not listed are zero.
    uint8_t raw[4];
    bool special;
  } cases[] = {
      {1, {0xFD, 0xCF}, true},
      {4, {0xFF, 0xCF}, true},
      {0, {0xFF, 0xCF, 0x00, 0x00}, false},  // 0x0000CFFF is an ordinary 32-bit value
      {0, {0xFF, 0xCF, 0xFF, 0xFF}, true},
      {3, {0xFE, 0xCF, 0xFF, 0xFF}, true},
      {2, {0xFD, 0xCF}, false},  // 8-bit types have no reserved codes
      {5, {0xFF, 0xCF}, false},
  };
  for (const Case& c : cases) {
    CConverter converter(MakeDescriptor(c.type), 0x11, &unit, true, 5, 0, 15);
    float out;
    EXPECT_EQ(converter.ConvertToFloat(c.raw, out), !c.special) << c.type;
  }
}

TEST(ValueConversion, ValueOffsetAppliesOnlyWithoutTheZeroOffsetFlag) {
  const SUnitDescriptor unit = MakeUnit(1, 0);
  // Two 16-bit samples, 5 at byte 0 and 7 at byte 2. The descriptor's offset of 2 reaches the
  // second one only when the converter's fourth argument is false.
  const uint8_t raw[] = {0x05, 0x00, 0x07, 0x00};
  CConverter fromStart(MakeDescriptor(1, 0x11, 2), 0x11, &unit, true, 5, 0, 15);
  CConverter atOffset(MakeDescriptor(1, 0x11, 2), 0x11, &unit, false, 5, 0, 15);
  EXPECT_EQ(fromStart.ToFloat(raw), 5.0f);
  EXPECT_EQ(atOffset.ToFloat(raw), 7.0f);
}

TEST(ValueConversion, GearTextSamplesTakeTheirLetterOnGearCodes) {
  // With this unit a scaled 300 would become 601; the expected 300 shows that values of type 15
  // bypass scale and offset.
  const SUnitDescriptor unit = MakeUnit(2, 1);
  struct Case {
    uint32_t code;
    char letter;
    float expected;
  } cases[] = {{0x61F, 'R', -1}, {0x61F, '5', 5},  {0x61F, 'N', 0}, {0x61F, 'x', 300},
               {0x606, '3', 3},  {0x11, '5', 300}, {0x1F, 'R', -1}};
  // On a gear code, a character that is no digit, N or R falls back to the number, as 'x' does; on
  // code 0x11 even '5' is ignored.
  for (const Case& c : cases) {
    uint8_t raw[8] = {0x2C, 0x01, static_cast<uint8_t>(c.letter), 0};  // i16 300, then the text
    CConverter converter(MakeDescriptor(15, c.code), c.code, &unit, true, 5, 0, 15);
    EXPECT_EQ(converter.ToFloat(raw), c.expected) << std::hex << c.code << " " << c.letter;
  }
}

TEST(ValueConversion, TypesWithoutValuesAreInvalid) {
  const SUnitDescriptor unit = MakeUnit(1, 0);
  const uint8_t raw[64] = {};
  // ChooseCallbacksByDataType leaves these types without a value function; type 36 among them
  // still has a text.
  for (uint32_t type : {14u, 19u, 23u, 25u, 26u, 30u, 33u, 35u, 36u, 37u, 39u, 41u, 42u, 99u}) {
    CConverter converter(MakeDescriptor(type), 0x11, &unit, true, 5, 0, 15);
    EXPECT_FALSE(converter.IsValid()) << type;
    // Both outputs start at 1 so that the zeros below prove a failed conversion writes them.
    float f = 1;
    double d = 1;
    EXPECT_FALSE(converter.ConvertToFloat(raw, f));
    EXPECT_FALSE(converter.ConvertToDouble(raw, d));
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(d, 0.0);
  }
  // These types hold whole records and use a value function that answers 0, so they count as
  // valid, unlike the types above.
  for (uint32_t type : {7u, 9u, 10u, 17u, 18u, 22u, 31u}) {
    CConverter converter(MakeDescriptor(type), 0x11, &unit, true, 5, 0, 15);
    EXPECT_TRUE(converter.IsValid()) << type;
    EXPECT_EQ(converter.ToFloat(raw), 0.0f);
  }
}

TEST(ValueConversion, SetDecimalsKeepsNoNegativeCount) {
  const SUnitDescriptor unit = MakeUnit(1, 0);
  CConverter converter(MakeDescriptor(6), 0x11, &unit, true, 5, 0, 15);
  // SetDecimals returns the count it kept, so a negative request reads back as 0.
  EXPECT_EQ(converter.SetDecimals(-3), 0);
  EXPECT_EQ(converter.SetDecimals(2), 2);
}

TEST(DataTypeSize, SizesOfAllTypes) {
  struct Case {
    uint32_t size;
    std::initializer_list<uint32_t> types;
  } cases[] = {{4, {0, 3, 6, 12, 21, 24, 25, 37, 38}},
               {2, {1, 4, 11, 20}},
               {1, {2, 5, 13}},
               {28, {7}},
               {56, {8}},
               {52, {9}},
               {36, {10}},
               {8, {15, 17, 19, 36, 40}},
               {32, {16, 22}},
               {64, {18}},
               {12, {26, 27, 28, 29, 30, 32}},
               {20, {31}},
               {60, {33}},
               {100, {35}},
               {6, {39}},
               {48, {41}},
               {0, {14, 23, 34, 42, 255, 1000}}};
  uint32_t listed = 0;
  for (const Case& c : cases)
    for (uint32_t type : c.types) {
      EXPECT_EQ(DataTypeSize(type), c.size) << type;
      ++listed;
    }
  // Guards the table itself: a type dropped from the lists would otherwise go unnoticed.
  EXPECT_EQ(listed, 45u);
}

}  // namespace
