#include <gtest/gtest.h>

#include <string>

#include "common/ascii_text.h"
#include "common/utf8_text.h"

namespace pacewise {
namespace {

TEST(Utf8Text, IllFormedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(utf8_lossy("ok"), "ok");
  EXPECT_EQ(utf8_lossy("a\xff"
                       "b"),
            "a\ufffd"
            "b");
  EXPECT_EQ(utf8_lossy("\xe2\x82"), "\ufffd");  // truncated sequence: one replacement
  EXPECT_EQ(utf8_lossy("\xc3\xa9"), "\u00e9");
}

TEST(Utf8Text, RefusesOverlongSurrogateAndOutOfRangeForms) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  } cases[] = {
      {"\xf0\x9f\x8f\x81", true, "\xf0\x9f\x8f\x81"},           // U+1F3C1, four bytes
      {"\xc0\xaf", false, "\ufffd\ufffd"},                      // overlong '/'
      {"\xe0\x80\xaf", false, "\ufffd\ufffd\ufffd"},            // overlong, three bytes
      {"\xed\xa0\x80", false, "\ufffd\ufffd\ufffd"},            // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", false, "\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
      {"\xe2\x82x", false, "\ufffdx"},                          // cut short by an ASCII byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.lossy;
    EXPECT_EQ(utf8_lossy(c.bytes), c.lossy);
  }
}

TEST(AsciiText, CaseAndSpaceFollowAsciiOnly) {
  EXPECT_TRUE(equals_ignoring_ascii_case("Content-RANGE", "content-range"));
  EXPECT_FALSE(equals_ignoring_ascii_case("range", "ranges"));
  EXPECT_FALSE(equals_ignoring_ascii_case("\xc3\x89", "\xc3\xa9"));  // É and é differ outside ASCII
  EXPECT_EQ(ascii_lower("LocalHost:80"), "localhost:80");
  EXPECT_EQ(trim_ascii_space(" \t\r\n\f\vbytes=0-\r\n"), "bytes=0-");
  EXPECT_EQ(trim_ascii_space("\xc2\xa0x\xc2\xa0"), "\xc2\xa0x\xc2\xa0");  // no-break space stays
  EXPECT_EQ(trim_ascii_space("  "), "");
}

}  // namespace
}  // namespace pacewise
