// The converted file written and read back: its header, records, the channel regions where
// the writer put them, the padding and the image behind them; the conversion's codes and its
// work files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "parsers/drk/analysis_data/analysis_layout.h"
#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"
#include "parsers/drk/analysis_data/tests/support/conversion_run.h"

using namespace analysis_test;
namespace fs = std::filesystem;

namespace {

// Three channels of different rates: slot 0 three times a turn, slots 1 and 5 once.
AnalysisImageBuilder ThreeChannels() {
  AnalysisImageBuilder b;
  b.Code(0, 1)
      .Code(1, 2)
      .Code(5, 3)
      .Channel(0, "RPM", "rpm")
      .Channel(1, "Speed", "km/h")
      .Channel(5, "Water", "C");
  b.Sequence({0, 1, 0, 5, 0}).DeviceCode(77);
  return b;
}

}  // namespace

TEST(ConvertedFile, ChannelSamplesLieWhereTheWriterPutThem) {
  AnalysisImageBuilder b = ThreeChannels();
  b.Samples(50, [](size_t k) { return static_cast<uint16_t>(0x100 + k); }).Header(1, 1, 9300);
  b.Samples(25, [](size_t k) { return static_cast<uint16_t>(0x200 + k); });
  const Bytes image = b.Build();
  ConversionRun run;
  run.Convert(image);
  ASSERT_TRUE(run.ok) << run.code;
  const DraFile dra = run.Result();
  ASSERT_EQ(dra.channelCount, 3);
  ASSERT_EQ(dra.lapCount, 2);
  const int slots[] = {0, 1, 5};
  const char* names[] = {"RPM", "Speed", "Water"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dra.channels[static_cast<size_t>(i)].slot, slots[i]);
    EXPECT_EQ(dra.channels[static_cast<size_t>(i)].name, names[i]);
    EXPECT_EQ(dra.channels[static_cast<size_t>(i)].values, b.Received(slots[i])) << i;
  }
  EXPECT_EQ(dra.channels[0].samples, 45u);
  const Bytes& f = dra.bytes;
  // The sample start of the loader is the one the writer used.
  EXPECT_EQ(analysis::dra::SampleStart(3, 2), 2188u + 3 * 1028 + 2 * 264);
  EXPECT_EQ(At<uint16_t>(f, analysis::dra::SampleStart(3, 2)), 0x100);
  EXPECT_EQ(At<uint16_t>(f, 0), 0x4452);
  EXPECT_EQ(At<uint16_t>(f, 2), 500);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 44)), "07-03-21 14:05:09");
  EXPECT_EQ(At<uint32_t>(f, 84), f.size());
  EXPECT_EQ(At<uint32_t>(f, 92), 75u * 4);
  EXPECT_EQ(At<uint32_t>(f, 124), 75u * 2);
  EXPECT_EQ(f[140], 255);
  EXPECT_EQ(At<uint32_t>(f, 144), 0x215050u);
  EXPECT_EQ(At<uint32_t>(f, 160 + 12), 77u);
  EXPECT_EQ(At<int16_t>(f, 160 + 18), 1);
  // Channel records: scale 1, offset 0, the sample count; every lap valid.
  EXPECT_EQ(At<float>(f, 2188 + 136), 1.0f);
  EXPECT_EQ(At<float>(f, 2188 + 140), 0.0f);
  EXPECT_EQ(At<int16_t>(f, 2188 + 3 * 1028 + 118), 1);
  // Zeros up to the next 64 KiB, then the image.
  const size_t dataEnd = analysis::dra::SampleStart(3, 2) + 150;
  const uint32_t imageAt = At<uint32_t>(f, 160);
  EXPECT_EQ(imageAt, 65536u);
  ASSERT_EQ(f.size(), imageAt + image.size());
  for (size_t i = dataEnd; i < imageAt; ++i) ASSERT_EQ(f[i], 0) << i;
  EXPECT_TRUE(std::equal(image.begin(), image.end(), f.begin() + imageAt));
  EXPECT_TRUE(run.converter.CreatedDra());
}

TEST(ConvertedFile, SamplesEndingOnAPageGetAWholePageOfPadding) {
  // 2188 + 1028 + 264 = 3480 bytes of records; 31028 samples end the data on 65536.
  AnalysisImageBuilder b;
  b.Code(0, 1).Sequence({0}).Samples(31028, [](size_t k) { return static_cast<uint16_t>(k & 0x7FFF); });
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  EXPECT_EQ(At<uint32_t>(dra.bytes, 160), 131072u);
  EXPECT_EQ(dra.channels[0].values, b.Received(0));
}

TEST(ConvertedFile, ALongChannelIsWrittenInWholeBuffers) {
  // More than 128 KiB of one channel, over many windows and whole turns of the sequence.
  AnalysisImageBuilder b;
  b.Code(0, 1).Code(1, 2).Sequence({0, 0, 0, 1});
  b.Samples(200000, [](size_t k) { return static_cast<uint16_t>((k * 7) & 0x7FFF); });
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  EXPECT_EQ(dra.channels[0].values, b.Received(0));
  EXPECT_EQ(dra.channels[1].values, b.Received(1));
}

TEST(ConvertedFile, CodesAndWorkFiles) {
  {
    ConversionRun run;
    run.Convert(
        AnalysisImageBuilder().Sequence({0}).Samples(3, [](size_t k) { return uint16_t(k); }).Build());
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.code, 1001);
    EXPECT_FALSE(fs::exists(run.Dra()));
  }
  {
    ConversionRun run;
    int code = -1;
    EXPECT_FALSE(run.converter.ConvertAnalysisCompanion(0, code));
    EXPECT_EQ(code, 1003);  // no analysis file
  }
  {
    // A converted file that exists already is neither reused nor removed.
    ConversionRun run;
    drk_test::DrkFileBuilder::WriteBytes(run.Dra(), Bytes{1, 2, 3});
    run.Convert(AnalysisImageBuilder().Code(0, 1).Build());
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.code, 1003);
    EXPECT_FALSE(run.converter.CreatedDra());
    EXPECT_EQ(ReadAll(run.Dra()), (Bytes{1, 2, 3}));
  }
  {
    // Nor is a link followed.
    ConversionRun run;
    const std::string target = run.folder.File("elsewhere");
    ASSERT_EQ(::symlink(target.c_str(), run.Dra().c_str()), 0);
    run.Convert(AnalysisImageBuilder().Code(0, 1).Build());
    EXPECT_EQ(run.code, 1003);
    EXPECT_FALSE(fs::exists(target));
  }
}

// The second walk copies the pages it reads into the image; the rest of the image comes from
// the analysis file afterwards. The image is whole whatever the walk read of it.
TEST(ConvertedFile, TheImageIsWholeWhereverTheWalkStopped) {
  struct Case {
    const char* what;
    bool oldLayout;
    size_t pagesBehind;  // erased pages behind the end of the data
    bool cut;            // the file ends with the stream, without an end run
  };
  const Case cases[] = {
      {"pages behind the end run", false, 40, false},
      {"the old layout", true, 3, false},
      {"a file cut at the stream's end", false, 0, true},
  };
  for (const Case& c : cases) {
    AnalysisImageBuilder b;
    b.Code(0, 1).Code(1, 2).Sequence({0, 1, 1});
    if (c.oldLayout) b.Version(1, 2, 0);
    b.Samples(700000, [](size_t k) { return static_cast<uint16_t>((k * 5) & 0x7FFF); });
    Bytes image = b.Build();
    if (c.cut) image.resize((c.oldLayout ? 0x6000 : kPage) + b.StreamSize());
    for (size_t i = 0; i < c.pagesBehind * kPage; ++i) image.push_back(static_cast<uint8_t>(i % 251));
    ConversionRun run;
    run.Convert(image);
    ASSERT_TRUE(run.ok) << c.what;
    const DraFile dra = run.Result();
    const uint32_t imageAt = At<uint32_t>(dra.bytes, 160);
    ASSERT_EQ(dra.bytes.size(), imageAt + image.size()) << c.what;
    EXPECT_EQ(At<uint32_t>(dra.bytes, 84), dra.bytes.size()) << c.what;
    EXPECT_TRUE(std::equal(image.begin(), image.end(), dra.bytes.begin() + imageAt)) << c.what;
    EXPECT_EQ(dra.channels[1].values, b.Received(1)) << c.what;
  }
}
