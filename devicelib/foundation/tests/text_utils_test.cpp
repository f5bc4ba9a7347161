/*
 * These tests pin the small text helpers: splitting, trimming, removing, changing case, and
 * packing bytes into words. Narrow and wide forms are checked side by side because their idea of a
 * blank or a letter must not depend on the locale or on the sign of char. Splitting and hex
 * decoding append to the caller's list, while the trims return a new text and the case changes
 * work in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/text_utils.h"

namespace {

using Pieces = std::vector<std::string>;

// A separator ends a piece, and what follows the last one counts only if it is not empty: ","
// gives one empty piece and ",," gives two, while an empty source gives none.
TEST(Split, KeepsInnerAndLeadingEmptyPiecesButNoTrailingOne) {
  struct Case {
    std::string source;
    Pieces expected;
  } cases[] = {
      {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}, {"a,", {"a"}}, {",", {""}}, {"", {}},
      {"abc", {"abc"}},         {",,", {"", ""}},
  };
  for (const auto& c : cases) {
    Pieces got;
    StrSplit(c.source, ",", got);
    EXPECT_EQ(got, c.expected) << c.source;
  }
  // The list is not cleared first, so a caller that reuses one must clear it.
  Pieces kept{"old"};
  StrSplit("x--y", "--", kept);
  EXPECT_EQ(kept, (Pieces{"old", "x", "y"}));
  std::vector<std::u16string> wide{u"w"};
  WStrSplit(u"\u00E9;;z", u";", wide);
  EXPECT_EQ(wide, (std::vector<std::u16string>{u"w", u"\u00E9", u"", u"z"}));
}

TEST(Trim, BlanksAndTabsWithTheAllBlankQuirkOfTheLeftTrim) {
  EXPECT_EQ(StrTrimLeft("  x "), "x ");
  EXPECT_EQ(StrTrimRight(" x  "), " x");
  // With nothing but blanks the left trim changes nothing, whereas the right trim empties the
  // text. The full trim of such a text is empty too.
  EXPECT_EQ(StrTrimLeft("   "), "   ");
  EXPECT_EQ(StrTrimRight("   "), "");
  EXPECT_EQ(StrTrim("\t \t"), "");
  EXPECT_EQ(StrTrim(" \tx y\t "), "x y");
  EXPECT_EQ(StrTrimLeft(""), "");
  EXPECT_EQ(StrTrimLeftOf("xxaxx", "x"), "axx");
  EXPECT_EQ(StrTrimRightOf("xxaxx", "x"), "xxa");
  EXPECT_EQ(StrTrimLeft("\xA0x"), "\xA0x");            // a byte above 127 is no blank
  EXPECT_EQ(StrTrimLeftOf("\xA0\xA0x", "\xA0"), "x");  // but it is a member of a set that holds it
  EXPECT_EQ(StrTrimRightOf("x\xB0\xB0", "\xB0"), "x");
  EXPECT_EQ(WStrTrim(u"  \u00E9 "), u"\u00E9");
  EXPECT_EQ(WStrTrimLeftOf(u"\u4E00\u4E00a\u4E00", u"\u4E00"), u"a\u4E00");
  EXPECT_EQ(WStrTrimRightOf(u"\u4E00a\u4E00", u"\u4E00"), u"\u4E00a");
  EXPECT_EQ(WStrTrimLeft(u"   "), u"   ");
  EXPECT_EQ(WStrTrimRight(u"   "), u"");
}

TEST(Remove, SpacesCharactersAndTrailingZeros) {
  EXPECT_EQ(StrRemoveSpaces("a \tb\nc\vd\fe\rf"), "abcdef");
  EXPECT_EQ(StrRemoveSpaces("a\xA0"
                            "b"),
            "a\xA0"
            "b");
  // The wide form removes Unicode spaces as well, such as U+00A0 and U+3000, although the narrow
  // form keeps byte A0.
  EXPECT_EQ(WStrRemoveSpaces(u"a\u0085b\u00A0c \t\n\v\f\rd\u2003e\u3000f\u2028g"), u"abcdefg");
  EXPECT_EQ(WStrRemoveSpaces(u"x\u200By"), u"x\u200By");  // zero-width space is no space
  EXPECT_EQ(StrRemoveChar("a-b-c", '-'), "abc");
  EXPECT_EQ(WStrRemoveChar(u"a\u00E9b\u00E9", u'\u00E9'), u"ab");
  EXPECT_EQ(StrStripTrailingNuls(std::string("ab\0\0", 4)), "ab");
  // Only the zeros at the end go; the leading one is part of the text.
  EXPECT_EQ(StrStripTrailingNuls(std::string("\0a\0", 3)), std::string("\0a", 2));
  EXPECT_EQ(WStrStripTrailingNuls(std::u16string(3, u'\0')), u"");
  EXPECT_EQ(WStrCopy(u"copy"), u"copy");
}

TEST(Case, OnlyAsciiLettersChangeInEveryMember) {
  std::u16string wide = u"\u00C4BC\u00E9z";
  WStrToLower(wide);
  // The capital U+00C4 keeps its case because it lies outside ASCII.
  EXPECT_EQ(wide, u"\u00C4bc\u00E9z");
  WStrToUpperLocale(wide);
  EXPECT_EQ(wide, u"\u00C4BC\u00E9Z");
  std::string narrow = "MiXeD.XRK \xC3\x89";
  StrToLower(narrow);
  EXPECT_EQ(narrow, "mixed.xrk \xC3\x89");
  StrToUpper(narrow);
  EXPECT_EQ(narrow, "MIXED.XRK \xC3\x89");
  StrToLowerLocale(narrow);
  EXPECT_EQ(narrow, "mixed.xrk \xC3\x89");

  char c = 'Q';
  // The Ch...To form only answers the changed letter and leaves the variable alone, while the Make
  // form also stores it.
  EXPECT_EQ(ChToLower(&c), 'q');
  EXPECT_EQ(c, 'Q');
  EXPECT_EQ(ChMakeLower(&c), 'q');
  EXPECT_EQ(c, 'q');
  EXPECT_EQ(ChMakeUpperLocale(&c), 'Q');
  char16_t w = u'\u00E9';
  EXPECT_EQ(WChToUpper(&w), u'\u00E9');
  EXPECT_EQ(WChMakeUpper(&w), u'\u00E9');
  char16_t a = u'a';
  EXPECT_EQ(WChToUpperLocale(&a), u'A');

  char16_t path[] = u"C:\\Dir";
  // The loop also passes the terminating zero, which must come through unchanged for the
  // comparison below to end there.
  for (auto& u : path) WChFoldForPath(&u);
  EXPECT_EQ(std::u16string(path), u"c:/dir");
  char narrowPath[] = "A\\B";
  for (auto& u : narrowPath) ChFoldForPath(&u);
  EXPECT_STREQ(narrowPath, "a/b");
}

TEST(BytePacking, HexPairsAndLittleEndianWords) {
  std::vector<uint8_t> bytes{9};
  HexStrToBytes("00ff7Fa0", bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 0x00, 0xFF, 0x7F, 0xA0}));
  bytes.clear();
  HexStrToBytes("zz5z", bytes);  // no digit gives 0; a non-digit second character ends the number
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 5}));

  const uint8_t raw[8] = {1, 2, 3, 4, 0xFF, 0, 0, 0x80};
  uint32_t words[2] = {};
  // The count is in bytes, not words. The first byte is the lowest: 1 + 2*256 + 3*65536 +
  // 4*16777216 = 67305985.
  BytesToUInt32Words(words, raw, 8);
  EXPECT_EQ(words[0], 67305985u);
  EXPECT_EQ(words[1], 0x800000FFu);
  uint8_t back[8] = {};
  UInt32WordsToBytes(back, words, 8);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(raw, raw + 8));

  // A count that is not a multiple of four stays inside both buffers.
  uint8_t five[5] = {1, 0, 0, 0, 7};
  // The filler shows that the last, partial word is written whole: its three missing bytes become
  // zero instead of keeping AA.
  uint32_t two[2] = {0xAAAAAAAA, 0xAAAAAAAA};
  BytesToUInt32Words(two, five, 5);
  EXPECT_EQ(two[1], 7u);
  uint8_t out[5] = {};
  // Only the fifth byte of the second word is due, so out must not be written beyond its five
  // elements.
  UInt32WordsToBytes(out, two, 5);
  EXPECT_EQ(out[4], 7);
}

}  // namespace
