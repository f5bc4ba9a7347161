// Version-500 ".drk" files opened through the library as the desktop program opens them: the
// samples of the analysis stream become the channels; failures answer their texts; the temp
// folder is empty afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/parser/tests/support/drk_open_fixture.h"

using namespace drk_open_test;
using analysis_test::AnalysisImageBuilder;
using drk_test::DrkFileBuilder;

namespace {

// Engine speed (raw samples as they are) and speed (raw / 10), both at 10 Hz, on slots 0 and 2.
DrkFileBuilder FileOf(AnalysisImageBuilder& image) {
  // Slots 0 and 2 must already hold their samples in the image, since the measures take their
  // sizes from Received.
  DrkFileBuilder file(500);
  drk_test::Measure rpm;
  rpm.name = "RPM";
  rpm.unit = "";
  rpm.sensorCode = 77;
  rpm.filterFlags = 0x400;
  // Only the length matters here: the measure is filled with zeros, so the values a test later
  // sees in the channel can only have come from the stream in the tail.
  rpm.raw.assign(image.Received(0).size(), 0);
  drk_test::Measure speed;
  speed.name = "Speed";
  speed.unit = "km/h";
  speed.sensorCode = 1;
  speed.filterFlags = 0x400;
  speed.raw.assign(image.Received(2).size(), 0);
  file.Add(rpm).Add(speed).Add(drk_test::Lap{1500, 1, 1}).Add(drk_test::Lap{1000, 2, 1});
  file.Tail(image.Build());
  return file;
}

// Both slots named in the sequence also get a Code call, which the "no channel" case below leaves
// out. The two sample formulas start far apart, at 4000 and at 500, so channels that were swapped
// would show in the values.
AnalysisImageBuilder TwoChannelStream() {
  AnalysisImageBuilder b;
  b.Code(0, 1).Code(2, 2).Sequence({0, 2});
  b.Samples(30, [](size_t k) { return static_cast<uint16_t>(4000 + 10 * k); }).Header(1, 1, 1450);
  b.Samples(20, [](size_t k) { return static_cast<uint16_t>(500 + k); }).Header(1, 2, 950);
  return b;
}

}  // namespace

// The expected values are what the builder says each slot received, not numbers written out again
// here.
TEST_F(DrkOpenFile, Version500GivesTheSamplesOfItsStream) {
  AnalysisImageBuilder image = TwoChannelStream();
  const std::string path = data_.File("v500.drk");
  DrkFileBuilder::WriteBytes(path, FileOf(image).Build());
  const int opened = library_->OpenFile(path);
  // A positive answer is the handle that the later calls need, so the test stops here with the
  // library's error text if opening failed.
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const std::vector<ChannelSamples> channels = Channels(opened);
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].name, "RPM");
  EXPECT_EQ(channels[1].name, "Speed");
  const std::vector<uint16_t>& rpm = image.Received(0);
  const std::vector<uint16_t>& speed = image.Received(2);
  // The sizes are asserted before the loops because these index the channel's vectors by the
  // builder's counts.
  ASSERT_EQ(channels[0].values.size(), rpm.size());
  ASSERT_EQ(channels[1].values.size(), speed.size());
  for (size_t k = 0; k < rpm.size(); ++k) {
    // At 10 Hz sample k lies at k * 0.1 s, so sample 5 is expected at 0.5 s.
    EXPECT_NEAR(channels[0].times[k], k * 0.1, 1e-9) << k;
    EXPECT_NEAR(channels[0].values[k], rpm[k], 1e-3) << k;
  }
  // Speed is stored in tenths: a raw 505 has to come out as 50.5.
  for (size_t k = 0; k < speed.size(); ++k) EXPECT_NEAR(channels[1].values[k], speed[k] / 10.0, 1e-3) << k;
  EXPECT_EQ(library_->LapsCount(opened), 2);
  EXPECT_EQ(library_->CloseFile(opened), opened);
  // Checked after CloseFile, so it covers whatever the open file kept in the folder until then.
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DrkOpenFile, Version500FailuresAnswerTheirTexts) {
  AnalysisImageBuilder noChannel;
  noChannel.Sequence({0, 2}).Samples(4, [](size_t k) { return static_cast<uint16_t>(k); });
  AnalysisImageBuilder sound = TwoChannelStream();
  // A copy of a sound file in which just the offset is changed. Size + 1 is the smallest value
  // that the loader's comparison with the file length turns away; an offset equal to the length
  // would pass it.
  Bytes beyond = FileOf(sound).Build();
  // The tail offset (the session block's first word, behind the 150-byte header) past the end.
  test_bytes::PutAt<uint32_t>(beyond, 150, static_cast<uint32_t>(beyond.size() + 1));
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {
      {"no channel", FileOf(noChannel).Build(), "The file has no channels stored."},
      {"a tail offset beyond the file", beyond, "Error opening file."},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case gets its own name, fail0.drk and then fail1.drk, while the library object stays
    // the same, so the second error text must replace the first.
    const std::string path = data_.File("fail" + std::to_string(index++) + ".drk");
    DrkFileBuilder::WriteBytes(path, c.bytes);
    EXPECT_EQ(library_->OpenFile(path), 0) << c.what;
    EXPECT_EQ(library_->LastOpenError(), c.error) << c.what;
    EXPECT_TRUE(TempFolderEmpty()) << c.what;
  }
}
