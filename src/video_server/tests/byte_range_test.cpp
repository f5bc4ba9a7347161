#include "video_server/byte_range.h"

#include <gtest/gtest.h>

#include <limits>

namespace pacewise {
namespace {

// The server's own, lenient reading of a range. Where it differs from common servers
// (which answer 416, a suffix range or a multipart body) the server's rules hold: a media
// element only sends "N-" or "N-M", and every other text still gets bytes.
TEST(ParseByteRange, FollowsTheServersRulesForAThousandByteFile) {
  struct Case {
    const char* text;
    std::uint64_t start, end;
  } cases[] = {
      {"0-", 0, 999},
      {"500-", 500, 999},
      {"-500", 0, 500},     // not the last 500 bytes: a missing start means 0
      {"5000-", 999, 999},  // a start past the end is pulled back to the last byte
      {"abc-10", 0, 10},
      {"10-abc", 10, 999},
      {"0-1,5-9", 0, 999},  // no multipart: the second part is not a number
      {"10-5", 10, 5},      // reversed: the caller serves the whole file
      {"+5-+9", 5, 9},
      {"", 0, 999},
      {"-", 0, 999},
      {"7", 7, 999},  // no dash: open-ended
      {"0-0", 0, 0},
      {"999-999", 999, 999},
      {"0-5000", 0, 999},
      {"18446744073709551616-", 0, 999},   // overflow reads as no start
      {"1-18446744073709551616", 1, 999},  // overflow reads as no end
      {" 1-2", 0, 2},                      // blanks are not digits
  };
  for (const auto& c : cases) {
    ByteRange r = parse_byte_range(c.text, 1000);
    EXPECT_EQ(r.start, c.start) << c.text;
    EXPECT_EQ(r.end, c.end) << c.text;
  }
}

TEST(ParseByteRange, OpenRangesStopAfterTwoMebibytes) {
  ByteRange r = parse_byte_range("0-", 10485760);
  EXPECT_EQ(r.start, 0u);
  EXPECT_EQ(r.end, 2097151u);
  r = parse_byte_range("9000000-", 10485760);
  EXPECT_EQ(r.end, 10485759u);
  r = parse_byte_range("100-", 10485760);
  EXPECT_EQ(r.end, 100u + 2097151u);
}

TEST(ParseByteRange, WithoutACapOpenRangesRunToTheEnd) {
  ByteRange r = parse_byte_range("0-", 10485760, 0);
  EXPECT_EQ(r.start, 0u);
  EXPECT_EQ(r.end, 10485759u);
  r = parse_byte_range("100-200", 10485760, 0);
  EXPECT_EQ(r.end, 200u);
}

TEST(ParseByteRange, HugeLengthsNeitherWrapNorOverflow) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  ByteRange r = parse_byte_range("18446744073709551614-", kMax);
  EXPECT_EQ(r.start, kMax - 1);
  EXPECT_EQ(r.end, kMax - 1);
}

TEST(ParseByteRange, SkipsEveryLeadingUnit) {
  for (const char* text : {"bytes=10-20", "bytes=bytes=10-20"}) {
    ByteRange r = parse_byte_range(text, 1000);
    EXPECT_EQ(r.start, 10u) << text;
    EXPECT_EQ(r.end, 20u) << text;
  }
}

}  // namespace
}  // namespace pacewise
