// Opening the analysis data and loading its configuration page: channel counts and their
// codes, the block layout by device code, images shorter than the page.
#include <gtest/gtest.h>

#include <fstream>

#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"
#include "parsers/drk/analysis_data/tests/support/conversion_run.h"

using namespace analysis_test;

namespace {

// Marker bytes at the block edges that tell the layouts apart.
Bytes MarkedImage(uint32_t deviceCode) {
  AnalysisImageBuilder b;
  // Slot 0 needs a code, because an image without any code fails to open with 1001.
  b.Code(0, 1).DeviceCode(deviceCode);
  // The sequence starts at page offset 200. 0x11 is the last byte of a 2000-byte sequence, 0x22
  // the first byte past it and 0x33 the last byte of a 5000-byte one.
  b.PageByte(200 + 1999, 0x11).PageByte(200 + 2000, 0x22).PageByte(200 + 4999, 0x33);
  // Offset 2208 is index 2008 of a 5000-byte sequence, but the start of the extra records when the
  // sequence has 2000 bytes. 0x66 is the last of the 1440 bytes of fixed records, which lie at
  // 6144 in every layout.
  b.PageByte(2208, 0x44).PageByte(7952, 0x55).PageByte(6144 + 1439, 0x66);
  return b.Build();
}

}  // namespace

// One marked page is loaded under several device codes, so differences in the blocks come from the
// layout choice alone.
TEST(ConfigurationPage, BlocksByDeviceCode) {
  struct Case {
    uint32_t deviceCode;
    int layoutKind;
    uint8_t seq1999, seq2000, seq4999, extraRecord, blockF;
  };
  const Case cases[] =
      {
          {9999, -1, 0x11, 0x22, 0x33, 0, 0},  // no descriptor of its own: kind 3's blocks
          {21, 4, 0x11, 0x22, 0x33, 0, 0},     // the same
          {27, 6, 0x11, 0x22, 0x33, 0, 0},    {77, 3, 0x11, 0x22, 0x33, 0, 0},
          {22, 9, 0x11, 0x22, 0x33, 0, 0},    {10001, 10, 0x11, 0x22, 0x33, 0, 0},
          {38, 7, 0x11, 0, 0, 0x44, 0x55},  // a 2000-byte sequence and the blocks D, E, F
      };
  for (const Case& c : cases) {
    ConversionRun run;
    run.WriteImage(MarkedImage(c.deviceCode));
    int code = -1;
    ASSERT_TRUE(run.converter.OpenAnalysisData(code, 0)) << c.deviceCode;
    run.converter.LoadConfigurationPage();
    EXPECT_EQ(run.converter.DeviceCode(), c.deviceCode);
    EXPECT_EQ(run.converter.LayoutKind(), c.layoutKind) << c.deviceCode;
    EXPECT_EQ(run.converter.Sequence()[1999], c.seq1999) << c.deviceCode;
    // With code 38 the bytes from index 2000 on must read 0, although the page holds 0x22 and 0x33
    // there.
    EXPECT_EQ(run.converter.Sequence()[2000], c.seq2000) << c.deviceCode;
    EXPECT_EQ(run.converter.Sequence()[4999], c.seq4999) << c.deviceCode;
    // The page holds 0x44 and 0x55 in every case, so the zeros expected outside kind 7 show that
    // these blocks are left unfilled.
    EXPECT_EQ(run.converter.ExtraRecords()[0], c.extraRecord) << c.deviceCode;
    EXPECT_EQ(run.converter.BlockF()[0], c.blockF) << c.deviceCode;
    EXPECT_EQ(run.converter.FixedRecords()[1439], 0x66) << c.deviceCode;
    EXPECT_EQ(run.converter.HeaderBlock()[0], 1);
    // The builder's default version 1.3.0, stored at 0xC0 as the bytes 00 01 03 00 and read as a
    // little-endian word.
    EXPECT_EQ(run.converter.ConfigurationWord(), 0x00030100u);
  }
}

TEST(ConfigurationPage, AShortImageReadsAsZerosPastItsEnd) {
  ConversionRun run;
  Bytes image = AnalysisImageBuilder().Code(3, 9).DeviceCode(38).Build();
  // The cut keeps the codes and the first 100 sequence bytes (200 + 100 = 300) but loses the
  // device code, so kind 3 is expected instead of the 7 that code 38 would give.
  image.resize(300);
  run.WriteImage(image);
  int code = -1;
  ASSERT_TRUE(run.converter.OpenAnalysisData(code, 0));
  run.converter.LoadConfigurationPage();
  EXPECT_EQ(run.converter.DeviceCode(), 0u);  // 0x8004 lies beyond the file
  EXPECT_EQ(run.converter.LayoutKind(), 3);
  EXPECT_EQ(run.converter.HeaderBlock()[3], 9);
  EXPECT_EQ(run.converter.Sequence()[99], 0xFF);  // page offset 299, in the file
  EXPECT_EQ(run.converter.Sequence()[100], 0);    // page offset 300, beyond it
}

TEST(ConfigurationPage, ASecondCallReadsThePageAgain) {
  ConversionRun run;
  run.WriteImage(AnalysisImageBuilder().Code(0, 1).DeviceCode(21).Build());
  int code = -1;
  ASSERT_TRUE(run.converter.OpenAnalysisData(code, 0));
  run.converter.LoadConfigurationPage();
  EXPECT_EQ(run.converter.DeviceCode(), 21u);
  {
    // Opening for both reading and writing keeps the file's contents, and the end of this block
    // flushes the change before the second load.
    std::fstream f(run.Daa(), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0x8004);
    const char code38[4] = {38, 0, 0, 0};
    f.write(code38, 4);
  }
  run.converter.LoadConfigurationPage();
  EXPECT_EQ(run.converter.DeviceCode(), 38u);
  EXPECT_EQ(run.converter.LayoutKind(), 7);
}

TEST(ConfigurationPage, ChannelCountsAndOpenCodes) {
  struct Case {
    const char* what;
    bool writeImage;
    Bytes image;
    int extraSlots;
    bool ok;
    int code;
    int channels;
  };
  // Slots 32 and 95 are the first and last of the 64 extra slots. Their codes count as channels
  // only when extra slots are requested; otherwise the image has no channel and gives 1001.
  const Case cases[] = {
      {"no analysis file", false, {}, 0, false, 1003, 0},
      {"no code", true, AnalysisImageBuilder().Build(), 0, false, 1001, 0},
      {"an empty file", true, Bytes{}, 0, false, 1001, 0},
      {"fixed codes", true, AnalysisImageBuilder().Code(0, 1).Code(23, 4).Build(), 0, true, 0, 2},
      {"extra codes without extra slots", true, AnalysisImageBuilder().ExtraCode(32, 5).Build(), 0, false,
       1001, 0},
      {"extra codes with 64 extra slots", true,
       AnalysisImageBuilder().Code(1, 1).ExtraCode(32, 5).ExtraCode(95, 6).Build(), 64, true, 0, 3},
  };
  for (const Case& c : cases) {
    ConversionRun run;
    // A missing file gives 1003 and an empty one 1001, so the flag keeps the two cases apart.
    if (c.writeImage) run.WriteImage(c.image);
    int code = 0;
    EXPECT_EQ(run.converter.OpenAnalysisData(code, c.extraSlots), c.ok) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(run.converter.ChannelCount(), c.channels) << c.what;
  }
}
