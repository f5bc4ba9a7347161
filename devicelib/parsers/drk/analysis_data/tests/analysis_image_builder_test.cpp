// The image builder against one configuration page and stream written out by hand.
#include <gtest/gtest.h>

#include <cstdio>

#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"

using namespace analysis_test;

namespace {

std::string Hex(const Bytes& bytes, size_t from, size_t count) {
  std::string out;
  char two[4];
  for (size_t i = from; i < from + count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

}  // namespace

TEST(AnalysisImageBuilder, MatchesAHandWrittenPage) {
  AnalysisImageBuilder b;
  b.Code(0, 5, 7, 9).Channel(0, "RPM", "rpm").DeviceCode(38).Version(1, 3, 0).Sequence({0, 1});
  b.Sample(0x0102).Sample(0x0304).Header(1, 1, 1000).End();
  const Bytes image = b.Build();
  ASSERT_EQ(image.size(), 3 * kPage);
  // Codes and further bytes of slot 0, the version word, the sequence, the channel record.
  EXPECT_EQ(Hex(image, 0, 2), "0500");
  EXPECT_EQ(Hex(image, 24, 1), "07");
  EXPECT_EQ(Hex(image, 48, 1), "09");
  EXPECT_EQ(Hex(image, 72, 1), "00");
  EXPECT_EQ(Hex(image, 0xC0, 4), "00010300");
  EXPECT_EQ(Hex(image, 200, 4), "0001ffff");
  EXPECT_EQ(Hex(image, 6144, 24), "52504d" + std::string(34, '0') + "72706d00");
  EXPECT_EQ(Hex(image, 0x8000, 8), "ffffffff26000000");
  // Two samples; 0xD2 kind 1, lap 1, 1000 ms (e8 03 / 00 00), flags 0, then the sum of the
  // bytes so far (02+01+04+03+01+d2+01+00+e8+03 = 0x1c9: c9) with the last byte 0; the item
  // end 0xD0 after it carries the sum since then (0).
  EXPECT_EQ(Hex(image, kPage, 18), "0201040301d20100e80300000000c90000d0");
  EXPECT_EQ(Hex(image, kPage + 18, 2), "ffff");
  EXPECT_EQ(Hex(image, 2 * kPage - 2, 2), "ffff");
}
