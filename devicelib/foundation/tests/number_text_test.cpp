/*
 * Runs tables of conversions between text and numbers, in 8-bit and 16-bit strings. Parsing reads
 * the longest leading number and reports no errors: text without a number gives 0 and integers out
 * of range stop at the type's limits. The last test feeds written numbers back to the parsers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/text/number_text.h"

namespace {

TEST(TextToNumber, LeadingNumberWithLimitsAndZeroForGarbage) {
  struct IntCase {
    std::u16string text;
    int32_t value;
  } ints[] = {
      {u"12abc", 12},
      {u"  7", 7},
      {u"", 0},
      {u"abc", 0},
      {u"3.9", 3},
      {u"-15", -15},
      {u"+4", 4},
      {u"99999999999", INT32_MAX},
      {u"-99999999999", INT32_MIN},
      {u"\u00A07", 7},
      {u"\t\n8", 8},
      {u"\u00E97", 0},
  };
  // A no-break space (00A0) is skipped like other white space, while an accented letter ends the
  // parse at once and gives 0.
  for (const auto& c : ints) {
    EXPECT_EQ(WStrToInt(c.text), c.value);
    // Only plain ASCII rows go to the 8-bit parser, because the copy below narrows each character
    // to one byte.
    if (c.text.find_first_not_of(u" \t\n+-.0123456789abc") == std::u16string::npos) {
      EXPECT_EQ(StrToInt(std::string(c.text.begin(), c.text.end())), c.value);
    }
  }
  // A minus sign wraps, so -1 becomes 2^32 - 1. The next line reaches the same value by clamping
  // 2^32.
  EXPECT_EQ(WStrToUInt(u"-1"), 4294967295u);
  EXPECT_EQ(WStrToUInt(u"4294967296"), 4294967295u);
  EXPECT_EQ(StrToUInt("17x"), 17u);
  EXPECT_EQ(WStrToInt64(u"-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("9223372036854775808"), INT64_MAX);
  EXPECT_EQ(WStrToUInt64(u"18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(StrToUInt64("18446744073709551616"), UINT64_MAX);
  EXPECT_EQ(WStrHexToUInt(u"ff"), 255u);
  // Stops at g, leaving 1F = 16 + 15 = 31.
  EXPECT_EQ(StrHexToUInt("1Fg"), 31u);
  EXPECT_EQ(StrHexToUInt("zz"), 0u);
}

TEST(TextToNumber, FloatingPointStopsAtTheFirstOtherCharacter) {
  // The comma is not taken as a decimal point, so only the 1 is read.
  EXPECT_EQ(WStrToDouble(u"1,5"), 1.0);
  EXPECT_EQ(WStrToDouble(u"1e3"), 1000.0);
  EXPECT_EQ(WStrToDouble(u" -2.5xyz"), -2.5);
  EXPECT_EQ(StrToDouble("nothing"), 0.0);
  EXPECT_EQ(StrToDouble(""), 0.0);
  EXPECT_FLOAT_EQ(WStrToFloat(u"0.125"), 0.125f);
  EXPECT_FLOAT_EQ(StrToFloat("3.5;"), 3.5f);
}

TEST(TextToNumber, BoolIsFalseOnlyForTheExactTextZero) {
  EXPECT_FALSE(WStrToBool(u"0"));
  EXPECT_FALSE(StrToBool("0"));
  // The text is compared whole: a leading space or a second zero is enough to make it true.
  for (const char16_t* t : {u"", u"00", u"1", u"false", u" 0"}) EXPECT_TRUE(WStrToBool(t));
  EXPECT_TRUE(StrToBool("00"));
}

// Padding goes in front of the sign, so -5 at width 4 is 00-5. With true the precision counts
// decimals, with false significant digits: pi gives 3.14 for 2 and true as well as for 3 and
// false. A precision of -1 falls back to six decimals. 2.25 is an exact tie and rounds to the even
// digit, 2.2.
TEST(NumberToText, ClassicFormsOfEveryType) {
  struct Case {
    std::u16string got, expected;
  } cases[] = {
      {BoolToWStr(true), u"1"},
      {BoolToWStr(false), u"0"},
      {IntToWStr(-2147483647 - 1), u"-2147483648"},
      {Int64ToWStr(INT64_MIN), u"-9223372036854775808"},
      {UInt64ToWStr(UINT64_MAX), u"18446744073709551615"},
      {UIntToWStr(4294967295u), u"4294967295"},
      {UIntToWStrPadded(7, 3), u"007"},
      {UIntToWStrPadded(1234, 3), u"1234"},
      {UIntToWStrPadded(0, 0), u"0"},
      {IntToWStrPadded(-5, 4), u"00-5"},
      {UIntToWStrHexPadded(255, 4), u"00ff"},
      {DoubleToWStr(0.1), u"0.1"},
      {DoubleToWStr(100), u"100"},
      {DoubleToWStr(1234567), u"1.23457e+06"},
      {FloatToWStr(1.5f), u"1.500000"},
      {DoubleToWStrPrec(M_PI, 2, true), u"3.14"},
      {DoubleToWStrPrec(M_PI, -1, true), u"3.141593"},
      {DoubleToWStrPrec(M_PI, 3, false), u"3.14"},
      {FloatToWStrPrec(2.25f, 1, true), u"2.2"},
      {ByteCountToWStr(1023), u"1023 byte"},
      {ByteCountToWStr(1536), u"1.50 kB"},
      {ByteCountToWStr(1048576), u"1.00 MB"},
      {ByteCountToWStr(3ull << 30), u"3.00 GB"},
      {ByteCountToWStr(1ull << 41), u"2.00 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(ByteCountToStr(0), "0 byte");
  EXPECT_EQ(ByteCountToStr(1), "1 byte");
  EXPECT_EQ(ByteCountToStr(2), "2 bytes");
  EXPECT_EQ(ByteCountToStr(2048), "2.00 kB");
  EXPECT_EQ(IntToStr(-3), "-3");
  EXPECT_EQ(UIntToStrHexPadded(0xABC, 2), "abc");
  EXPECT_EQ(DoubleToStrPrec(1.0 / 3, 4, false), "0.3333");
  EXPECT_EQ(FloatToStr(0.0f), "0.000000");
}

TEST(NumberToText, WrittenNumbersReadBackUnchanged) {
  for (int32_t v : {0, 1, -1, 123456, INT32_MAX, INT32_MIN}) EXPECT_EQ(WStrToInt(IntToWStr(v)), v);
  for (uint32_t v : {0u, 9u, 4294967295u}) EXPECT_EQ(WStrToUInt(UIntToWStr(v)), v);
  for (uint64_t v : {uint64_t(0), UINT64_MAX}) EXPECT_EQ(WStrToUInt64(UInt64ToWStr(v)), v);
  // Seventeen significant digits are enough to restore any double exactly; the default six are
  // not.
  for (double v : {0.5, -1e-7, 6.02e23}) EXPECT_EQ(WStrToDouble(DoubleToWStrPrec(v, 17, false)), v);
}

}  // namespace
