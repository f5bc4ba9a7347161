// Value texts, run under a German locale: texts must follow the C library's printf in the "C"
// locale whatever the process locale is.
#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "parsers/tagged/converters/converter.h"
#include "parsers/tagged/converters/value_texts.h"
#include "support_descriptor.h"

namespace {

// Puts the process under a locale with a decimal comma, so a text that depended on the locale
// would come out as "1,5" and fail against the point the tests expect.
class GermanLocale : public testing::Test {
 protected:
  // A failed assertion here skips the test body, yet TearDown still runs, so cLocale_ may be null
  // there.
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "run scripts/setup.sh to generate de_DE.UTF-8";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is really in force
    cLocale_ = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(cLocale_, nullptr);
  }
  void TearDown() override {
    // The locale belongs to the whole process; without this reset it would leak into later tests
    // that don't use the fixture.
    std::setlocale(LC_ALL, "C");
    if (cLocale_) freelocale(cLocale_);
  }

  // printf in the "C" locale, as the texts must read.
  template <typename... Args>
  std::string CPrintf(const char* format, Args... args) {
    // uselocale affects the calling thread alone and is undone before returning, so the converter
    // itself keeps running under the German locale.
    const locale_t previous = uselocale(cLocale_);
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    uselocale(previous);
    return text;
  }

  locale_t cLocale_ = nullptr;
};

// Formats one sample and returns its narrow text. Each call also checks that the wide form has the
// same characters and the same result, so every test here covers both. The converter's result goes
// to plain when the caller asks for it.
std::string Text(uint32_t type, const void* raw, size_t size, uint32_t width = 15, uint32_t decimals = 5,
                 uint32_t fill = 0, float scale = 1, float offset = 0, uint32_t code = 0x11,
                 bool* plain = nullptr) {
  const SUnitDescriptor unit = MakeUnit(scale, offset);
  CConverter converter(MakeDescriptor(type, code), code, &unit, true, decimals, fill, width);
  // The sample is padded with zeros to 64 bytes, the longest record used here, so a formatter that
  // reads past a short sample finds defined bytes; size must not exceed 64.
  uint8_t bytes[64] = {};
  std::memcpy(bytes, raw, size);
  std::string out;
  const bool p = converter.Format(bytes, out);
  if (plain) *plain = p;
  std::u16string wide;
  EXPECT_EQ(converter.FormatWide(bytes, wide), p);
  // Widening byte by byte is enough because the texts are plain ASCII.
  EXPECT_EQ(wide, std::u16string(out.begin(), out.end()));
  return out;
}

std::string FloatText(float v, uint32_t width, uint32_t decimals, uint32_t fill = 0) {
  return Text(6, &v, sizeof v, width, decimals, fill);
}

TEST_F(GermanLocale, FixedNumbersReadLikeCLocalePrintf) {
  struct Case {
    float value;
    uint32_t width, decimals;
  } cases[] = {{3.14159f, 15, 2}, {-0.5f, 15, 2}, {0.0f, 15, 2},   {-12.5f, 15, 3},   {1234.567f, 10, 1},
               {-7.0f, 6, 0},     {99.9f, 8, 3},  {0.001f, 15, 3}, {-123.25f, 12, 2}, {42.0f, 4, 0},
               {6.28318f, 15, 5}, {-3.0f, 3, 0},  {1e-3f, 10, 3}};
  for (const Case& c : cases) {
    // Float texts stop at three decimals however many are asked for, so 3.14159 with 5 decimals
    // reads 3.142.
    const uint32_t d = c.decimals < 3 ? c.decimals : 3;
    // The width counts digits and sign but not the point: width 15 with decimals gives a field of
    // 16 characters, and without decimals 15.
    const int field = static_cast<int>(c.width + (d ? 1 : 0));
    EXPECT_EQ(FloatText(c.value, c.width, c.decimals, 0),
              CPrintf("%*.*f", field, static_cast<int>(d), c.value))
        << c.value;
    // Fill 1 pads on the right, fill 0 above pads on the left, and fill 2 below pads nowhere.
    EXPECT_EQ(FloatText(c.value, c.width, c.decimals, 1),
              CPrintf("%-*.*f", field, static_cast<int>(d), c.value))
        << c.value;
    EXPECT_EQ(FloatText(c.value, c.width, c.decimals, 2), CPrintf("%.*f", static_cast<int>(d), c.value))
        << c.value;
  }
}

TEST_F(GermanLocale, FixedNumberFieldsAsSpecified) {
  // The expected texts are written out here, so this test doesn't rest on printf: 12 blanks and
  // the 4 characters of 3.14 make the 16-character field.
  EXPECT_EQ(FloatText(3.14159f, 15, 2), std::string(12, ' ') + "3.14");
  EXPECT_EQ(FloatText(-0.5f, 15, 2), std::string(11, ' ') + "-0.50");
  EXPECT_EQ(FloatText(0.0f, 15, 2), std::string(12, ' ') + "0.00");
  EXPECT_EQ(FloatText(3.14159f, 15, 2, 1), "3.14" + std::string(12, ' '));
  EXPECT_EQ(FloatText(3.14159f, 15, 2, 2), "3.14");
  EXPECT_EQ(FloatText(-12.5f, 15, 5), std::string(9, ' ') + "-12.500");
  // Five digits don't fit a width of 3, so dashes fill the field instead of a cut number that
  // would read as a wrong value.
  EXPECT_EQ(FloatText(12345.0f, 3, 0), "---");
  const double wide = -12.5;
  EXPECT_EQ(Text(40, &wide, sizeof wide, 15, 5), CPrintf("%16.5f", wide));  // doubles keep five decimals
}

TEST_F(GermanLocale, ValuesBeyondThe32BitRangeShowDashes) {
  // Scaled digits that no 32-bit integer holds (and infinities from a finite sample) have no
  // defined text: they are shown as dashes, never converted with undefined behaviour.
  EXPECT_EQ(FloatText(3.0e9f, 15, 0), std::string(15, '-'));
  // Fifteen dashes for the digits, the point still in its place.
  EXPECT_EQ(FloatText(5.0e7f, 15, 2), std::string(13, '-') + ".--");
  // Ten times this value overflows a float to infinity. The sample itself is finite, so the result
  // still counts as plain although the text is dashes.
  const float big = 3.0e38f;
  bool plain = false;
  EXPECT_EQ(Text(6, &big, sizeof big, 15, 2, 0, 10.0f, 0, 0x11, &plain), std::string(13, '-') + ".--");
  EXPECT_TRUE(plain);
  const int32_t raw = 2000000000;
  // 32-bit signed results stop at the end of their range: 2e12 gives the largest integer and -2e12
  // the smallest.
  EXPECT_EQ(Text(0, &raw, sizeof raw, 15, 0, 0, 1000.0f), CPrintf("%d", 2147483647));
  EXPECT_EQ(Text(0, &raw, sizeof raw, 15, 0, 0, -1000.0f), CPrintf("%d", -2147483647 - 1));
  const uint32_t u = 4000000000u;
  // Unsigned and narrower types keep the low bits instead: 8000000000 becomes 3705032704 in 32
  // bits, and 60000 becomes -5536 as a signed 16-bit number.
  EXPECT_EQ(Text(3, &u, sizeof u, 15, 0, 0, 2.0f), CPrintf("%u", static_cast<uint32_t>(8000000000ull)));
  const int16_t s = 30000;
  EXPECT_EQ(Text(1, &s, sizeof s, 15, 0, 0, 2.0f), CPrintf("%d", static_cast<int16_t>(60000)));
}

TEST_F(GermanLocale, IntegerTextsTruncateTheScaledValue) {
  struct Case {
    uint32_t type;
    int64_t raw;
    // Scaling comes first, then the fraction is dropped towards zero, so -7 * 0.5 = -3.5 reads -3.
    // Results too big for the type wrap: 100 * 2 = 200 reads -56 in 8 signed bits, and 40000 * 2
    // reads 80000 - 65536 = 14464.
    float scale, offset;
    std::string expected;
  } cases[] = {
      {0, -123456, 1, 0, CPrintf("%d", -123456)},
      {0, 1000, 0.15f, 0, CPrintf("%d", 150)},
      {0, -7, 0.5f, 0, CPrintf("%d", -3)},
      {1, -5, 1, 0, "-5"},
      {1, 200, 1.8f, 32, CPrintf("%d", 392)},
      {2, -128, 1, 0, "-128"},
      {2, 100, 2, 0, CPrintf("%d", -56)},
      {3, 4294967295, 1, 0, CPrintf("%u", 4294967295u)},
      {4, 65535, 1, 0, "65535"},
      {4, 40000, 2, 0, CPrintf("%u", 14464u)},
      {5, 255, 1, 0, "255"},
      {5, 200, 2, 0, CPrintf("%u", 144u)},
  };
  for (const Case& c : cases) {
    uint8_t raw[8];
    // Copies all eight bytes; with the low byte first, each type finds its own width at the front.
    std::memcpy(raw, &c.raw, sizeof raw);
    EXPECT_EQ(Text(c.type, raw, sizeof raw, 15, 0, 0, c.scale, c.offset), c.expected)
        << c.type << " " << c.raw;
  }
}

TEST_F(GermanLocale, SpecialValuesGiveTheirTexts) {
  struct Case {
    uint32_t type;
    uint32_t raw;
    // For plain integers the width limits the text to at most three characters: 0xCFFE gives two
    // blanks at width 2, and 0xCFFD one dash at width 1. Types 12, 24, 11 and 21 have texts of a
    // set length, so type 21 shows three dashes even at width 2.
    uint32_t width;
    std::string text;
  } cases[] = {{1, 0xCFFE, 15, "   "},     {1, 0xCFFE, 2, "  "},       {1, 0xCFFF, 15, "---"},
               {1, 0xCFFD, 1, "-"},        {4, 0xCFFD, 15, "---"},     {0, 0xFFFFCFFE, 15, "   "},
               {3, 0xFFFFCFFF, 15, "---"}, {12, 0xFFFFCFFE, 15, "--"}, {24, 0xFFFFCFFD, 6, "--"},
               {11, 0xCFFE, 15, "-"},      {21, 0xFFFFCFFF, 2, "---"}, {20, 0xFC00, 15, "   "},
               {20, 0x7C00, 15, "---"}};
  for (const Case& c : cases) {
    // Starts as true so that the false expected below must come from the converter.
    bool plain = true;
    EXPECT_EQ(Text(c.type, &c.raw, sizeof c.raw, c.width, 2, 0, 1, 0, 0x0A07, &plain), c.text) << c.type;
    EXPECT_FALSE(plain);
  }
  const float nan = std::nanf("");
  EXPECT_EQ(Text(6, &nan, sizeof nan), "---");
}

TEST_F(GermanLocale, LapAndTimeTexts) {
  // Times are in milliseconds and are cut, not rounded: 83456 is 1:23.456 and reads 1:23.45 or
  // 1:23.4. From one hour on, the wide form shows hours, minutes and seconds, so 3723000 reads
  // 1:02:03.
  struct Case {
    uint32_t type;
    int32_t t;
    // Width 5 selects the short lap form, which drops the finest parts to fit: 683456 reads
    // 11:23.4, and 36123000, just over ten hours, keeps only 10:02. For type 24, width 6 adds a
    // plus sign to positive differences, while width 4 leaves it out and reduces -75300 to -1.15.
    uint32_t width, decimals;
    std::string expected;
  } cases[] = {
      {12, 83456, 15, 2, CPrintf("%2d:%02d.%02d", 1, 23, 45)},
      {12, 83456, 15, 1, CPrintf("%2d:%02d.%d", 1, 23, 4)},
      {12, 3723000, 15, 2, CPrintf("%2d:%02d:%02d", 1, 2, 3)},
      {12, 363723000, 15, 2, CPrintf("%2d:%02d:%02d", 1, 2, 3)},  // 101 hours: the hours wrap at 100
      {12, 363723000, 15, 1, CPrintf("%2d:%02d:%02d", 101, 2, 3)},
      {12, 83456, 5, 2, CPrintf("%d:%02d.%02d", 1, 23, 45)},
      {12, 683456, 5, 2, CPrintf("%2d:%02d.%d", 11, 23, 4)},
      {12, 3723000, 5, 2, CPrintf("%d:%02d.%02d", 1, 2, 3)},
      {12, 36123000, 5, 2, CPrintf("%3d:%02d", 10, 2)},
      {24, -1234, 6, 2, "-1.23"},
      {24, 75300, 6, 2, "+1:15.3"},
      {24, 1234, 6, 2, "+1.23"},
      {24, 1234, 4, 2, CPrintf("%d.%02d", 1, 23)},
      {24, 75300, 4, 2, CPrintf("%d:%02d.%01d", 1, 15, 3)},
      {24, -75300, 4, 2, CPrintf("-%d.%02d", 1, 15)},
      {32, 83456, 15, 2, CPrintf("%2d:%02d.%03d", 1, 23, 450)},
      {32, 3723000, 15, 2, CPrintf("%2d:%02d:%02d", 1, 2, 3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(c.type, &c.t, sizeof c.t, c.width, c.decimals), c.expected) << c.type << " " << c.t;

  bool plain = true;
  // Zero and the largest 32-bit integer both stand for no lap time, so they show dashes and count
  // as not plain.
  const int32_t zero = 0, unset = 0x7FFFFFFF;
  EXPECT_EQ(Text(12, &zero, 4, 15, 2, 0, 1, 0, 0x11, &plain), "--");
  EXPECT_FALSE(plain);
  EXPECT_EQ(Text(12, &unset, 4, 5, 2, 0, 1, 0, 0x11, &plain), "--");
  EXPECT_FALSE(plain);

  // A lap record has its number at byte 2 and its time at byte 4. Types 7 and 22 show both, and
  // type 31 the time alone. The third decimal reads 0 because the time is cut to hundredths: 456
  // becomes 450.
  uint8_t lap[32] = {};
  const uint16_t number = 7;
  const int32_t time = 83456;
  std::memcpy(lap + 2, &number, 2);
  std::memcpy(lap + 4, &time, 4);
  EXPECT_EQ(Text(22, lap, sizeof lap), CPrintf("%2d:%02d.%03d (%d)", 1, 23, 450, 7));
  EXPECT_EQ(Text(7, lap, 28), CPrintf("%2d:%02d.%03d (%d)", 1, 23, 450, 7));
  EXPECT_EQ(Text(31, lap, 20), CPrintf("%2d:%02d.%03d", 1, 23, 450));
}

TEST_F(GermanLocale, GearsGpsStatusTitlesAndCopies) {
  const struct {
    // Zero and the negative numbers down to -9 have letters, with upper and lower case D kept
    // apart; from 10 up and from -10 down a dash appears.
    int16_t raw;
    const char* text;
  } gears[] = {{0, "N"},  {-1, "R"}, {-2, "D"}, {-3, "P"}, {-4, "S"},  {-5, "W"}, {-6, "d"},
               {-7, "B"}, {-8, "L"}, {-9, "H"}, {10, "-"}, {-10, "-"}, {4, "4"},  {9, "9"}};
  for (const auto& g : gears) EXPECT_EQ(Text(11, &g.raw, 2), g.text) << g.raw;

  const struct {
    // With fix 3 the satellite count decides: 3 is low, 5 weak and 6 good. Fix 2 stays at
    // searching even with 9 satellites, while fix 0 or a count of 250 means no GPS and a result
    // that isn't plain.
    uint8_t fix, sats;
    const char* text;
    bool plain;
  } fixes[] = {{3, 5, "GPS Weak", true},   {3, 6, "GPS Good", true}, {3, 3, "GPS Low", true},
               {2, 9, "GPS Search", true}, {0, 9, "No GPS", false},  {3, 250, "No GPS", false}};
  for (const auto& f : fixes) {
    uint8_t record[56] = {}, payload[52] = {};
    record[14] = f.fix;
    record[51] = f.sats;
    // The payload has the same fields four bytes earlier than the full record, 10 for 14 and 47
    // for 51, so types 8 and 9 must agree on the text.
    payload[10] = f.fix;
    payload[47] = f.sats;
    // Starts as the opposite of the expected result, so a flag left unwritten fails.
    bool plain = !f.plain;
    EXPECT_EQ(Text(8, record, sizeof record, 15, 2, 0, 1, 0, 0x11, &plain), f.text);
    EXPECT_EQ(plain, f.plain);
    EXPECT_EQ(Text(9, payload, sizeof payload), f.text);
  }

  const uint8_t none[64] = {};
  EXPECT_EQ(Text(10, none, 36), "Date and Time Packet");
  EXPECT_EQ(Text(17, none, 8), "LAP Packet 1G");
  EXPECT_EQ(Text(18, none, 64), "GPS SV Info Packet");
  EXPECT_EQ(Text(14, none, 8), "- -");
  const char text8[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};  // no terminator within the sample
  // The formatter has to stop after eight bytes by itself, because no zero ends this text.
  EXPECT_EQ(Text(36, text8, 8), "ABCDEFGH");
  // The text begins at byte 2, behind a 16-bit number, for both the 32-byte and the 8-byte form.
  const uint8_t withText[32] = {1, 0, 'F', 'u', 'e', 'l', 0};
  EXPECT_EQ(Text(16, withText, 32), "Fuel");
  EXPECT_EQ(Text(15, withText, 8), "Fuel");
}

TEST_F(GermanLocale, LatitudeAndLongitudeTakeLetters) {
  const int32_t south = -4525;
  // The sign turns into a letter: -4525 * 0.01 = -45.25 reads 45.25 S, with the letter placed
  // after the 16-character field.
  EXPECT_EQ(Text(21, &south, 4, 15, 2, 0, 0.01f, 0, 0xA07), std::string(11, ' ') + "45.25 S");
  const int32_t east = 1234567;
  const std::string number = CPrintf("%16.5f", 12.34567);
  // All five decimals stay here; the limit of three for float texts doesn't apply to coordinates.
  EXPECT_EQ(Text(21, &east, 4, 15, 5, 0, 1e-5f, 0, 0xA87), number + " E");
  EXPECT_EQ(Text(21, &east, 4, 15, 5, 0, 1e-5f, 0, 0x107), "- -");  // altitude objects get no suffixed text
}

TEST(RelativeTimeTexts, FormsByKind) {
  struct Case {
    // The kind sets how the same number is read: 125 gives 2:05 under kind 2 but 12.5 under kind
    // 4. Each form drops what doesn't fit, so 3725 under kind 3 reads 1:02. Numbers too large for
    // a form, and unknown kinds such as 9, give err.
    uint32_t k, kind;
    const char* text;
  } cases[] = {{999, 1, "999"},   {1000, 1, "err"},  {125, 2, "2:05"},  {600, 2, "10"},    {3725, 3, "1:02"},
               {125, 3, "2:05"},  {125, 4, "12.5"},  {1250, 4, "2:05"}, {4000, 4, "6:40"}, {925, 5, "9.25"},
               {1234, 5, "12.3"}, {9250, 6, "9.25"}, {7000, 5, "err"},  {5, 9, "err"}};
  for (const Case& c : cases) {
    char text[32] = {};
    FormatRelativeTime(c.k, c.kind, text);
    EXPECT_STREQ(text, c.text) << c.k << " " << c.kind;
  }
  struct Signed {
    uint32_t a, b;
    // The sign is passed separately and shows for both directions, except that zero has none. Long
    // fractions are cut, so 12 and 345 read +12.3.
    bool negative;
    const char* text;
  } signs[] = {{0, 0, false, "0"},   {5, 250, true, "-5.25"}, {12, 345, false, "+12.3"},
               {75, 0, true, "-75"}, {241, 0, false, "err"},  {3, 1000, false, "err"}};
  for (const Signed& s : signs) {
    char text[32] = {};
    FormatSignedSeconds(s.a, s.b, s.negative, text);
    EXPECT_STREQ(text, s.text);
  }
}

}  // namespace
