// Plain-number samples through CConverterDRK: each data type's reader, no unit, no codes.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/channels/channel_descriptor.h"
#include "parsers/plain_numbers/converter_drk.h"

namespace {

// Everything is zeroed first, so a test sets just the two fields the converter reads.
SChannelDescriptor Descriptor(uint32_t fmt, uint32_t valueOffset = 0) {
  SChannelDescriptor d;
  std::memset(&d, 0, sizeof d);
  d.fmt = fmt;
  d.value_offset = valueOffset;
  return d;
}

// The bytes are little-endian: 0x10, 0x27 is 0x2710, or 10000. The extra 'R' after the type 15
// sample shows that only two bytes count, and for type 3 the expected float is one higher than the
// double because of rounding.
TEST(ConverterDrk, ReadersByDataType) {
  struct Case {
    uint32_t type;
    uint8_t raw[8];
    double asDouble;
    float asFloat;
  } cases[] = {
      {0, {0xFF, 0xFF, 0xFF, 0xFF}, -1.0, -1.0f},
      {1, {0xFE, 0xFF}, -2.0, -2.0f},
      {11, {0xFD, 0xCF}, -12291.0, -12291.0f},  // reserved codes are ordinary numbers here
      {15, {0x05, 0x00, 'R'}, 5.0, 5.0f},
      {16, {0x00, 0x80}, -32768.0, -32768.0f},
      {2, {0x80}, -128.0, -128.0f},
      {3, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0, 4294967296.0f},
      {12, {0x10, 0x27, 0x00, 0x00}, 10000.0, 10000.0f},
      {4, {0xFF, 0xFF}, 65535.0, 65535.0f},
      {20, {0x00, 0x3C}, 15360.0, 15360.0f},  // the half-float pattern, not 1.0
      {5, {0xFF}, 255.0, 255.0f},
      {13, {0xFF}, 255.0, 255.0f},
      {6, {0x00, 0x00, 0xC0, 0x3F}, 1.5, 1.5f},
      {40, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, 0.1, 0.1f},
  };
  for (const Case& c : cases) {
    const SChannelDescriptor d = Descriptor(c.type);
    CConverterDRK converter(&d, true);
    ASSERT_TRUE(converter.IsValid()) << c.type;
    // Exact comparison is intended, as each expected number is what a plain cast of the raw value
    // gives.
    EXPECT_EQ(converter.ToDouble(c.raw), c.asDouble) << c.type;
    EXPECT_EQ(converter.ToFloat(c.raw), c.asFloat) << c.type;
    // All five conversion calls must agree, since callers may use any of them for the same sample.
    EXPECT_EQ(converter.ToValue(c.raw), c.asFloat) << c.type;
    float f = 0;
    double v = 0;
    EXPECT_TRUE(converter.ConvertToFloat(c.raw, f));
    EXPECT_TRUE(converter.ConvertToDouble(c.raw, v));
    EXPECT_EQ(f, c.asFloat);
    EXPECT_EQ(v, c.asDouble);
  }
}

TEST(ConverterDrk, NoReaderForRecordsAndTexts) {
  const uint8_t raw[64] = {};
  // None of these codes has a reader, so the converter is built but invalid.
  for (uint32_t type : {7u, 8u, 9u, 10u, 14u, 17u, 18u, 21u, 22u, 24u, 31u, 32u, 36u, 99u}) {
    const SChannelDescriptor d = Descriptor(type);
    CConverterDRK converter(&d, true);
    EXPECT_FALSE(converter.IsValid()) << type;
    // These can stay unset because a failed conversion does not write its output.
    float f;
    double v;
    EXPECT_FALSE(converter.ConvertToFloat(raw, f));
    EXPECT_FALSE(converter.ConvertToDouble(raw, v));
    EXPECT_EQ(converter.ToFloat(raw), 0.0f);
  }
  // A null descriptor ends the constructor before a reader is made, which leaves the same invalid
  // state.
  CConverterDRK none(nullptr, true);
  EXPECT_FALSE(none.IsValid());
}

TEST(ConverterDrk, OffsetTextAndDecimals) {
  const uint8_t raw[] = {1, 2, 3};
  const SChannelDescriptor d = Descriptor(5, 2);
  // The same descriptor, with value offset 2, is read both ways: the first converter takes the
  // third byte, 3, while the second ignores the offset and takes the first byte, 1.
  CConverterDRK atOffset(&d, false);
  CConverterDRK fromStart(&d, true);
  EXPECT_EQ(atOffset.ToFloat(raw), 3.0f);
  EXPECT_EQ(fromStart.ToFloat(raw), 1.0f);
  // Text already in the strings shows that formatting reports success without clearing or changing
  // them.
  std::u16string wide = u"kept";
  std::string narrow = "kept";
  EXPECT_TRUE(atOffset.FormatWide(raw, wide));
  EXPECT_TRUE(atOffset.Format(raw, narrow));
  EXPECT_EQ(wide, u"kept");
  EXPECT_EQ(narrow, "kept");
  // Asking for decimals must not round or scale later readings.
  atOffset.SetDecimals(4);
  EXPECT_EQ(atOffset.ToFloat(raw), 3.0f);
}

}  // namespace
