#include "shell/asset_range.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pacewise::shell {
namespace {

enum class Answer { Whole, Part, Unsatisfiable };
constexpr auto kOpen = std::nullopt;

// The asset protocol is strict where the video server is lenient: what it does not read as one
// range gets the whole file, and a range wholly past the end gets 416.
TEST(ParseAssetRange, AnswersAThousandByteFile) {
  struct Case {
    const char* header;
    Answer answer;
    std::uint64_t first = 0;
    std::optional<std::uint64_t> last = kOpen;
  } cases[] = {
      {nullptr, Answer::Whole},
      {"bytes=10-19", Answer::Part, 10, 19},
      {"bytes=990-", Answer::Part, 990, kOpen},
      {"bytes=0-5000", Answer::Part, 0, 999},  // the end is pulled back to the last byte
      {"bytes=999-999", Answer::Part, 999, 999},
      {"bytes=-100", Answer::Part, 900, 999},  // the last 100 bytes
      {"bytes=-5000", Answer::Part, 0, 999},
      {"bytes=-0", Answer::Unsatisfiable},
      {"bytes=1000-", Answer::Unsatisfiable},
      {"bytes=1000-1005", Answer::Unsatisfiable},
      {"bytes=18446744073709551615-", Answer::Unsatisfiable},
      {"bytes=10-5", Answer::Whole},  // reversed
      {"bytes=0-1,5-9", Answer::Whole},
      {"bytes=5", Answer::Whole},
      {"bytes=-", Answer::Whole},
      {"bytes=+5-9", Answer::Whole},
      {"bytes=5-x", Answer::Whole},
      {"bytes=18446744073709551616-", Answer::Whole},  // overflow
      {"10-19", Answer::Whole},                        // no unit
      {"bytes=bytes=10-19", Answer::Whole},
      {"items=10-19", Answer::Whole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "(no header)");
    bool unsatisfiable = true;
    auto range = parse_asset_range(c.header, 1000, unsatisfiable);
    EXPECT_EQ(unsatisfiable, c.answer == Answer::Unsatisfiable);
    ASSERT_EQ(range.has_value(), c.answer == Answer::Part);
    if (!range) continue;
    EXPECT_EQ(range->first, c.first);
    EXPECT_EQ(range->last, c.last);
  }
}

TEST(ParseAssetRange, NoRangeOfAnEmptyFileIsSatisfiable) {
  for (const char* header : {"bytes=0-", "bytes=0-0", "bytes=-1"}) {
    bool unsatisfiable = false;
    EXPECT_FALSE(parse_asset_range(header, 0, unsatisfiable)) << header;
    EXPECT_TRUE(unsatisfiable) << header;
  }
}

// What one answer carries: closed ranges are read into memory up to the limit, the rest streams.
TEST(AssetSpan, NeverReachesPastTheLastByteNorPastTheMemoryLimit) {
  constexpr std::uint64_t kMax = 100;
  constexpr std::uint64_t kTop = ~std::uint64_t{0};
  struct Case {
    std::optional<AssetRange> range;
    std::uint64_t size;
    AssetSpan span;
  } cases[] = {
      {std::nullopt, 1000, {0, 999, 1000, false}},
      {std::nullopt, 0, {0, 0, 0, false}},
      {AssetRange{10, 19}, 1000, {10, 19, 10, true}},
      {AssetRange{10, 109}, 1000, {10, 109, 100, true}},  // exactly the limit
      {AssetRange{10, 110}, 1000, {10, 109, 100, true}},  // one past it: the rest is asked for later
      {AssetRange{990, kOpen}, 1000, {990, 999, 10, false}},
      {AssetRange{0, kTop - 1}, kTop, {0, kMax - 1, kMax, true}},
      {AssetRange{kTop - 2, kTop - 1}, kTop, {kTop - 2, kTop - 1, 2, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes from " + std::to_string(c.range ? c.range->first : 0));
    const AssetSpan span = asset_span(c.range, c.size, kMax);
    EXPECT_EQ(span.first, c.span.first);
    EXPECT_EQ(span.last, c.span.last);
    EXPECT_EQ(span.length, c.span.length);
    EXPECT_EQ(span.in_memory, c.span.in_memory);
  }
}

}  // namespace
}  // namespace pacewise::shell
