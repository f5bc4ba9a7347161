/*
 * Checks the encoder and decoder against fixed pairs, round trips and malformed texts, for which
 * the decoder must return no value.
 */
#include <gtest/gtest.h>

#include "shell/plugins/base64.h"

namespace pacewise::shell {
namespace {

TEST(Base64, KnownVectorsBothWays) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(plain), encoded);
    EXPECT_EQ(base64_decode(encoded), plain) << encoded;
  }
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  // The cuts leave 256, 255, 254 and 253 bytes, so the last group holds 1, 3, 2 and 1 bytes and
  // both padded and unpadded endings occur.
  for (std::size_t cut = 0; cut < 4; ++cut) {
    const std::string part = all.substr(cut);
    EXPECT_EQ(base64_decode(base64_encode(part)), part);
  }
}

TEST(Base64, RejectsMalformedText) {
  for (const char* bad :
       {"Zg=", "Zg", "Z===", "Zm9v YmFy", "Zm9v\n", "=Zg=", "Zg=a", "Zm-v", "Zm_v", "Zm9=Zm9v"})
    EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
}  // namespace pacewise::shell
