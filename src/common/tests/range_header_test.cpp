/*
 * Checks how a Range header value is split into parts and how unsigned decimals are read. The
 * first test drives parse_range_header through a table of values, so a row shows what a malformed
 * value still yields: its raw texts stay, while a number that cannot be read is absent. The second
 * calls parse_unsigned_decimal directly, at the limit of 64 bits and on near misses such as a lone
 * sign.
 */
#include "common/range_header.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace pacewise {
namespace {

constexpr std::optional<std::uint64_t> kNone = std::nullopt;

TEST(ParseRangeHeader, TakesAValueApartWithoutJudgingIt) {
  struct Case {
    const char* value;
    bool plus_sign;
    // Counts the leading "bytes=" prefixes: "bytes=bytes=1-2" gives 2 and leaves "1-2" to be
    // split.
    std::size_t units;
    // A comma sets list but does not split: "bytes=0-1,5-9" is cut at its first dash, so last_text
    // is "1,5-9" and has no number. Without a dash the remaining text goes to first.
    bool list, dash;
    const char* first_text;
    std::optional<std::uint64_t> first;
    const char* last_text;
    std::optional<std::uint64_t> last;
  } cases[] = {
      {"bytes=10-19", false, 1, false, true, "10", 10, "19", 19},
      {"bytes=1000-", false, 1, false, true, "1000", 1000, "", kNone},
      {"bytes=-500", false, 1, false, true, "", kNone, "500", 500},
      {"0-5", false, 0, false, true, "0", 0, "5", 5},  // no unit
      {"bytes=bytes=1-2", false, 2, false, true, "1", 1, "2", 2},
      {"bytes=7", false, 1, false, false, "7", 7, "", kNone},
      {"bytes=", false, 1, false, false, "", kNone, "", kNone},
      {"", false, 0, false, false, "", kNone, "", kNone},
      {"bytes=-", false, 1, false, true, "", kNone, "", kNone},
      {"bytes=0-1,5-9", false, 1, true, true, "0", 0, "1,5-9", kNone},
      {"bytes=1-2-3", false, 1, false, true, "1", 1, "2-3", kNone},  // only the first dash splits
      {"bytes=+5-+9", true, 1, false, true, "+5", 5, "+9", 9},
      {"bytes=+5-+9", false, 1, false, true, "+5", kNone, "+9", kNone},
      {"Bytes=1-2", false, 0, false, true, "Bytes=1", kNone, "2", 2},  // the unit is exact
      {"bytes= 1-2", false, 1, false, true, " 1", kNone, "2", 2},      // blanks are not digits
      {"bytes=18446744073709551615-", false, 1, false, true, "18446744073709551615",
       std::numeric_limits<std::uint64_t>::max(), "", kNone},
      {"bytes=18446744073709551616-1", false, 1, false, true, "18446744073709551616", kNone, "1", 1},
      {"bytes=00000000000000000000012-", false, 1, false, true, "00000000000000000000012", 12, "", kNone},
  };
  for (const auto& c : cases) {
    RangeHeader h = parse_range_header(c.value, c.plus_sign);
    // Two rows share the value "bytes=+5-+9", so the trace has to name the flag as well.
    SCOPED_TRACE(std::string(c.value) + (c.plus_sign ? " (plus sign)" : ""));
    EXPECT_EQ(h.units, c.units);
    EXPECT_EQ(h.list, c.list);
    EXPECT_EQ(h.dash, c.dash);
    EXPECT_EQ(h.first.text, c.first_text);
    EXPECT_EQ(h.first.number, c.first);
    EXPECT_EQ(h.last.text, c.last_text);
    EXPECT_EQ(h.last.number, c.last);
  }
}

TEST(ParseUnsignedDecimal, DigitsWithAnOptionalPlusOnly) {
  EXPECT_EQ(parse_unsigned_decimal("0"), 0u);
  EXPECT_EQ(parse_unsigned_decimal("+42"), 42u);
  // 2^64 - 1 is the largest value that fits; one more is refused, not wrapped to 0.
  EXPECT_EQ(parse_unsigned_decimal("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(parse_unsigned_decimal("18446744073709551616"));
  EXPECT_FALSE(parse_unsigned_decimal(""));
  EXPECT_FALSE(parse_unsigned_decimal("+"));
  EXPECT_FALSE(parse_unsigned_decimal("-1"));
  EXPECT_FALSE(parse_unsigned_decimal("1 "));
  EXPECT_FALSE(parse_unsigned_decimal("0x10"));
}

}  // namespace
}  // namespace pacewise
