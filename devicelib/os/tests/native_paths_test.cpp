/*
 * Checks the two path conversions by round trip and against fixed values, since a round trip alone
 * would also pass if both shared the same mistake.
 */
#include "os/native_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NativePaths, EveryByteStringComesBackAsItWas) {
  const std::string cases[] = {
      "",
      "/home/user/run.xrk",
      "caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.xrz",  // valid UTF-8 stays characters
      "caf\xe9.xrk",                               // Latin-1
      "\x80\xbf\xff\xfe",                          // bytes that start no sequence
      "\xe2\x82",                                  // a cut sequence
      "\xc0\xaf",                                  // an overlong '/'
      "\xed\xa0\x80",                              // an encoded surrogate
      "\xf4\x90\x80\x80",                          // past U+10FFFF
      "\xf0\x9f\x8f\x81 flag",                     // four bytes
  };
  for (const std::string& native : cases) {
    std::string back;
    ASSERT_TRUE(os::NativePath(os::WidePath(native), &back));
    EXPECT_EQ(back, native);
  }
}

TEST(NativePaths, ValidUtf8IsDecodedAndInvalidBytesBecomeLoneSurrogates) {
  EXPECT_EQ(os::WidePath("caf\xc3\xa9"), u"caf\u00e9");
  EXPECT_EQ(os::WidePath("caf\xe9"), u"caf\xdce9");
  EXPECT_EQ(os::WidePath("\xf0\x9f\x8f\x81"), u"\U0001F3C1");
  // The sequence breaks off at x, so its bytes are escaped one by one (0xDC00 + 0xE2, 0xDC00 +
  // 0x82) and x is decoded as usual.
  EXPECT_EQ(os::WidePath("\xe2\x82x"), u"\xdce2\xdc82x");
}

TEST(NativePaths, AZeroUnitNamesNoFileAndOtherLoneSurrogatesAreReplaced) {
  std::string out;
  // The length is passed because the literal alone would end at its zero.
  EXPECT_FALSE(os::NativePath(std::u16string(u"a\0b", 3), &out));
  ASSERT_TRUE(os::NativePath(u"a\xd800z", &out));
  // D800 lies outside DC80..DCFF and stands for no byte, so it becomes U+FFFD, in UTF-8 EF BF BD.
  EXPECT_EQ(out, "a\xef\xbf\xbdz");
}

}  // namespace
