/*
 * These tests pin a printf-like formatter that writes into a string, in a narrow UTF-8 and a wide
 * UTF-16 form. They cover which string width each conversion expects, the usual numeric flags, and
 * the departures from plain printf. Each call replaces the earlier content of the destination,
 * except when the format is null.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/format.h"

namespace {

TEST(WStrFormat, WideFormatTakesWideStringsAndNarrowOnesThroughCapitalS) {
  std::u16string out;
  WStrFormat(out, u"%s_%s", u"left", u"right");
  EXPECT_EQ(out, u"left_right");
  WStrFormat(out, u"%s/%04d-%s", u"C:/work", 7, u"name");
  EXPECT_EQ(out, u"C:/work/0007-name");
  // The narrow argument is decoded as UTF-8 on its way in: the bytes C3 A9 become the single unit
  // U+00E9.
  WStrFormat(out, u"[%S|%hs|%ls|%c|%hc|%C]", "n\xC3\xA9", "h", u"l", u'\u00E9', 'x', 'y');
  EXPECT_EQ(out, u"[n\u00E9|h|l|\u00E9|x|y]");
}

TEST(StrFormat, NarrowFormatTakesWideStringsThroughCapitalSAndL) {
  std::string out;
  StrFormat(out, "%s+%S+%ls+%lc+%C", "a", u"\u00E9", u"w", u'\u20AC', u'z');
  EXPECT_EQ(out, "a+\xC3\xA9+w+\xE2\x82\xAC+z");
}

TEST(Formatting, NumbersFlagsWidthsAndPrecisionsFollowPrintf) {
  struct Case {
    std::string got, expected;
  };
  // Returns the text by value so that each case fits on one line.
  auto fmt = [](const char* f, auto... args) {
    std::string s;
    StrFormat(s, f, args...);
    return s;
  };
  // A star takes its width or precision from the arguments, so 4 and 1 give "   1". Unknown
  // conversions and a lone percent sign are copied as they stand.
  const Case cases[] = {
      {fmt("%d|%5d|%-5d|%05d|%+d", 42, 42, 42, -42, 7), "42|   42|42   |-0042|+7"},
      {fmt("%u|%x|%X|%#x|%o", 4000000000u, 255u, 255u, 255u, 8u), "4000000000|ff|FF|0xff|10"},
      {fmt("%lld|%llu|%I64d|%I64u", -9000000000LL, 18446744073709551615ULL, 5LL, 6ULL),
       "-9000000000|18446744073709551615|5|6"},
      {fmt("%ld|%zu", -5L, size_t(9)), "-5|9"},
      {fmt("%.3f|%e|%g|%10.2f|%-8.1f|", 3.14159, 1234.5, 0.0001, 2.5, 1.25),
       "3.142|1.234500e+03|0.0001|      2.50|1.2     |"},
      {fmt("%*d|%.*f|%-*d|", 4, 1, 2, 1.0, 3, 9), "   1|1.00|9  |"},
      {fmt("%.2s|%5s|%-5s|", "abcdef", "ab", "ab"), "ab|   ab|ab   |"},
      {fmt("100%%"), "100%"},
      {fmt("%s", static_cast<const char*>(nullptr)), "(null)"},
      {fmt("%y|%"), "%y|%"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Formatting, NullFormatLeavesTheDestinationAndZeroCharactersAreKept) {
  std::string narrow = "kept";
  StrFormat(narrow, nullptr);
  EXPECT_EQ(narrow, "kept");
  std::u16string wide = u"kept";
  WStrFormat(wide, nullptr);
  EXPECT_EQ(wide, u"kept");
  // The zero becomes a real character, so the result has length 3 and the expected text needs an
  // explicit length.
  WStrFormat(wide, u"a%cb", 0);
  EXPECT_EQ(wide, std::u16string(u"a\0b", 3));
  WStrFormat(wide, u"");
  EXPECT_EQ(wide, u"");
}

// The argument is accepted but its target stays untouched, so a format text cannot write to
// memory.
TEST(Formatting, PercentNWritesNothing) {
  int target = 1234;
  std::string out;
  StrFormat(out, "ab%ncd", &target);
  EXPECT_EQ(out, "abcd");
  EXPECT_EQ(target, 1234);
}

}  // namespace
