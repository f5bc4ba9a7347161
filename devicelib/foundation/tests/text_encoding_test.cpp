// Encoding conversions, checked against the C library's own converters (iconv) where a code
// page is involved.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "foundation/text/encoding.h"

namespace {

// The single UTF-16 unit iconv makes of bytes in the given code page, or nothing.
std::optional<char16_t> IconvDecode(const char* codePage, const std::string& bytes) {
  // The byte order is named so that iconv writes no byte order mark, which would count as an extra
  // unit below.
  iconv_t cd = iconv_open("UTF-16LE", codePage);
  // An unknown code page looks the same as an undefined byte to the callers.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = bytes;
  char out[8];
  char* pin = in.data();
  char* pout = out;
  size_t nin = in.size(), nout = sizeof out;
  const size_t r = iconv(cd, &pin, &nin, &pout, &nout);
  iconv_close(cd);
  // Exactly two output bytes means one unit. Leftover input, two characters or a surrogate pair
  // all give nothing.
  if (r == static_cast<size_t>(-1) || nin != 0 || sizeof out - nout != 2) return std::nullopt;
  // Little endian, low byte first: AC 20 becomes 0x20AC. The casts to unsigned char keep bytes
  // above 127 from being sign-extended.
  return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                               (static_cast<unsigned char>(out[1]) << 8));
}

TEST(Windows1252, EveryByteDecodesAsIconvSaysAndUndefinedBytesKeepTheirControlCode) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::u16string got = StrCp1252ToWStr(byte);
    ASSERT_EQ(got.size(), 1u) << b;
    // For example, 0x80 decodes to U+20AC, while iconv refuses 0x81 and the library must then
    // answer U+0081.
    const auto expected = IconvDecode("CP1252", byte);
    if (expected) {
      EXPECT_EQ(got[0], *expected) << "byte " << b;
    } else {
      EXPECT_EQ(got[0], static_cast<char16_t>(b)) << "undefined byte " << b;
    }
  }
}

TEST(Windows1252, EncodingRoundTripsAndMissingCharactersBecomeQuestionMarks) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The undefined bytes take part as well: their control codes must encode back to the same byte.
  EXPECT_EQ(WStrToCp1252(StrCp1252ToWStr(all)), all);
  // The emoji is two UTF-16 units but gives a single question mark, so a surrogate pair is
  // replaced as one character.
  EXPECT_EQ(WStrToCp1252(u"a\u4E00b\U0001F600"), "a?b?");
}

// Single bytes that code page 932 maps and iconv's CP932 leaves out.
constexpr struct {
  char byte;
  char16_t unit;
} kCodePageOnlyBytes[] = {
    {'\x80', 0x0080}, {'\xA0', 0xF8F0}, {'\xFD', 0xF8F1}, {'\xFE', 0xF8F2}, {'\xFF', 0xF8F3}};

TEST(ShiftJis, EveryByteAndPairDecodesAsIconvSays) {
  // Counts the pairs iconv accepted, so that the test cannot pass on refusals alone.
  int checked = 0;
  for (int lead = 1; lead < 256; ++lead) {
    if (std::any_of(std::begin(kCodePageOnlyBytes), std::end(kCodePageOnlyBytes),
                    [lead](const auto& only) { return static_cast<unsigned char>(only.byte) == lead; }))
      continue;
    const std::string single(1, static_cast<char>(lead));
    const auto one = IconvDecode("CP932", single);
    if (one) {
      // The converted text carries its terminating zero as a counted element, so one character
      // gives a string of size two.
      EXPECT_EQ(StrShiftJisToWStr(single), (std::u16string{*one, u'\0'})) << lead;
      // A byte that is a character by itself cannot lead a pair, so only the remaining bytes are
      // tried with trails.
      continue;
    }
    // The range also holds values that are no trail, such as 0x7F, so refusals are compared too.
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const auto expected = IconvDecode("CP932", pair);
      const std::u16string got = StrShiftJisToWStr(pair);
      if (expected) {
        ASSERT_EQ(got, (std::u16string{*expected, u'\0'})) << std::hex << lead << " " << trail;
        ++checked;
      } else {
        // A refused pair yields the terminator alone, with no partial text.
        ASSERT_EQ(got, std::u16string(1, u'\0')) << std::hex << lead << " " << trail;
      }
    }
  }
  // If iconv did not know CP932, every expectation would be empty and this count would stay at 0.
  EXPECT_GT(checked, 7000);
}

TEST(ShiftJis, TheSingleBytesOnlyTheCodePageMapsAreCharacters) {
  for (const auto& only : kCodePageOnlyBytes) {
    EXPECT_EQ(StrShiftJisToWStr(std::string(1, only.byte)), (std::u16string{only.unit, 0})) << int{only.unit};
    // After a half-width katakana: the strict conversion keeps the whole text.
    EXPECT_EQ(StrShiftJisToWStr(std::string("\xB1") + only.byte), (std::u16string{0xFF71, only.unit, 0}))
        << int{only.unit};
  }
}

TEST(ShiftJis, StopsAtTheFirstZeroAndRejectsInvalidInputWhole) {
  const std::u16string nul(1, u'\0');
  EXPECT_EQ(StrShiftJisToWStr(""), nul);
  // The length 5 is given because the literal's own constructor would stop at the inner zero and
  // never hand over "cd".
  EXPECT_EQ(StrShiftJisToWStr(std::string("ab\0cd", 5)), (std::u16string{u'a', u'b', u'\0'}));
  // Hiragana "a" (82 A0) then "ka" (82 A9) then a half-width katakana.
  EXPECT_EQ(StrShiftJisToWStr("\x82\xA0\x82\xA9\xB1"), (std::u16string{0x3042, 0x304B, 0xFF71, 0}));
  EXPECT_EQ(StrShiftJisToWStr("ok\x82"), nul);       // lead byte without its trail
  EXPECT_EQ(StrShiftJisToWStr("ok\x82\x20x"), nul);  // trail out of range
}

TEST(Utf8, InvalidBytesAndLoneSurrogatesBecomeReplacementCharacters) {
  // The number of replacements matters. E2 82 is the start of a valid sequence and gives one,
  // whereas ED cannot be followed by A0, so each of those three bytes gives its own.
  struct Case {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                    // cut short
      {"\xC0\x80", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xE2\x82x", u"\uFFFDx"},  // one replacement for the maximal subpart
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWStr(c.utf8), c.wide) << c.utf8;

  // EF BF BD is U+FFFD in UTF-8. A high surrogate at the end of the text and a low one without its
  // partner are both replaced.
  EXPECT_EQ(WStrToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(WStrToUtf8(std::u16string{u'x', char16_t(0xDC00), u'y'}), "x\xEF\xBF\xBDy");
  EXPECT_EQ(WStrToUtf8(u"\U0001F600\u00E9"), "\xF0\x9F\x98\x80\xC3\xA9");
  // Unlike the Shift-JIS conversion, a zero is an ordinary character here and does not end the
  // text.
  EXPECT_EQ(WStrToUtf8(std::u16string(u"\0z", 2)), std::string("\0z", 2));
}

TEST(Ansi, IsUtf8SoPathsPassUnchangedAndEmptyStaysEmpty) {
  EXPECT_EQ(StrAnsiToUtf8(""), "");
  EXPECT_EQ(StrAnsiToUtf8("plain/path.xrk"), "plain/path.xrk");
  EXPECT_EQ(StrAnsiToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(StrAnsiToWStr("caf\xC3\xA9"), u"caf\u00E9");
  EXPECT_EQ(WStrToAnsi(u"caf\u00E9"), "caf\xC3\xA9");
  // Even between two names for UTF-8 the text is checked: an invalid byte is replaced, not passed
  // on.
  EXPECT_EQ(Utf8ToAnsi("\xFF"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToWStr(""), u"");
  EXPECT_EQ(WStrToUtf8(u""), "");
}

}  // namespace
