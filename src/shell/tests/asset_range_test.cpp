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

}  // namespace
}  // namespace pacewise::shell
