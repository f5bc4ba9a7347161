// The encoder probe against FakeFfmpeg: order, first success wins, the fall-back, and one
// probe however many first conversions wait for it.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "fake_ffmpeg.h"
#include "lib/media/avi_conversion.h"
#include "lib/media/video_encoder.h"
#include "media_test_support.h"

namespace pacewise::testing {
namespace {

using Lines = std::vector<std::string>;

// Each row follows the fake's exit codes: with "h264_amf" working, the nvenc probe exits 1 and the
// amf probe exits 0, so two probe lines are recorded and qsv is never run. The last two rows fail
// all three probes, since neither "libx264" nor an empty name equals a probed encoder.
TEST(EncoderProbe, TheFirstWorkingCandidateWinsAndTheRestAreNotTried) {
  struct Case {
    std::string working;
    VideoEncoder choice;
    Lines probes;
    std::string log_line;
  } cases[] = {
      {"h264_nvenc",
       VideoEncoder::nvenc,
       {"probe h264_nvenc"},
       "[telemetry] GPU encoder selected: NVIDIA NVENC"},
      {"h264_amf",
       VideoEncoder::amf,
       {"probe h264_nvenc", "probe h264_amf"},
       "[telemetry] GPU encoder selected: AMD AMF"},
      {"h264_qsv",
       VideoEncoder::qsv,
       {"probe h264_nvenc", "probe h264_amf", "probe h264_qsv"},
       "[telemetry] GPU encoder selected: Intel QuickSync"},
      // The software encoder is never probed itself.
      {"libx264",
       VideoEncoder::libx264,
       {"probe h264_nvenc", "probe h264_amf", "probe h264_qsv"},
       "[telemetry] No GPU encoder available; falling back to CPU (libx264)"},
      {"",
       VideoEncoder::libx264,
       {"probe h264_nvenc", "probe h264_amf", "probe h264_qsv"},
       "[telemetry] No GPU encoder available; falling back to CPU (libx264)"},
  };
  for (const auto& c : cases) {
    // A new folder for each row, because the fake appends to its calls file and earlier rows would
    // otherwise show up in the count.
    TestFolder folder;
    FakeFfmpeg fake(folder.path(), FakeFfmpegBehaviour().works_with(c.working));
    LogLines log;
    EXPECT_EQ(detect_gpu_encoder(tools_with(fake.program(), log)), c.choice) << c.working;
    EXPECT_EQ(fake.calls(), c.probes) << c.working;
    EXPECT_EQ(log.lines(), Lines{c.log_line}) << c.working;
  }
}

// A program that cannot start counts like a failed probe: the answer is still an encoder, and the
// log has the same single line as when every candidate fails.
TEST(EncoderProbe, WithoutFfmpegTheChoiceIsTheSoftwareEncoder) {
  LogLines log;
  EXPECT_EQ(detect_gpu_encoder(tools_with("/nonexistent/ffmpeg", log)), VideoEncoder::libx264);
  EXPECT_EQ(log.lines(), Lines{"[telemetry] No GPU encoder available; falling back to CPU (libx264)"});
}

// The one working candidate would succeed after 30 seconds, so getting libx264 shows that the time
// limit decided and not the exit code. The limit holds for each probe on its own: three candidates
// at 150 ms end after about half a second.
TEST(EncoderProbe, ACandidateThatHangsCountsAsFailed) {
  TestFolder folder;
  FakeFfmpeg fake(folder.path(), FakeFfmpegBehaviour().works_with("h264_qsv").probes_take(30));
  LogLines log;
  MediaTools tools = tools_with(fake.program(), log);
  tools.probe_time_limit = std::chrono::milliseconds(150);
  EXPECT_EQ(detect_gpu_encoder(tools), VideoEncoder::libx264);
}

TEST(EncoderProbe, TwoFirstConversionsShareOneProbeAndLaterOnesNone) {
  TestFolder folder;
  FakeFfmpeg fake(folder.path(), FakeFfmpegBehaviour().works_with("h264_amf").probes_take(0.3));
  LogLines log;
  MediaTools tools = tools_with(fake.program(), log);
  // A cell of the test's own starts without a choice, which the process-wide one could already
  // have.
  EncoderChoiceCell cell;
  auto choice = [&] { return cell.get(tools); };
  write_file(folder.file("a.avi"), "avi");
  write_file(folder.file("b.avi"), "avi");
  write_file(folder.file("c.avi"), "avi");

  // Each result is written by one thread and read only after both joins, so neither needs a lock.
  std::optional<Result<std::string>> a, b;
  std::thread ta([&] { a = convert_avi_to_mp4(folder.file("a.avi"), tools, choice); });
  std::thread tb([&] { b = convert_avi_to_mp4(folder.file("b.avi"), tools, choice); });
  ta.join();
  tb.join();
  EXPECT_TRUE(a->ok()) << text_of(*a);
  EXPECT_TRUE(b->ok()) << text_of(*b);
  EXPECT_EQ(fake.calls_starting("probe"), (Lines{"probe h264_nvenc", "probe h264_amf"}));
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[telemetry] GPU encoder selected: AMD AMF");  // before either conversion starts
  // Either conversion may log first, so the two lines after the selection are sorted before they
  // are compared.
  std::sort(lines.begin() + 1, lines.end());
  EXPECT_EQ(lines[1], "[telemetry] Converting " + folder.file("a.avi") + " with AMD AMF");
  EXPECT_EQ(lines[2], "[telemetry] Converting " + folder.file("b.avi") + " with AMD AMF");
  for (auto& call : fake.calls_starting("convert"))
    EXPECT_NE(call.find("-c:v h264_amf -quality balanced"), std::string::npos);

  // The cell is filled by now, so the probe count stays at the two from the first round and the
  // log gains only the converting line.
  Result<std::string> c = convert_avi_to_mp4(folder.file("c.avi"), tools, choice);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(fake.calls_starting("probe").size(), 2u);
  EXPECT_EQ(log.lines().back(), "[telemetry] Converting " + folder.file("c.avi") + " with AMD AMF");
}

// Three ways to end before an encoder is needed: a missing source, an MP4 that already exists (a
// success) and a relative path. Counting the reads is stricter than counting probes, as it would
// also catch a request that the cell answers from its stored choice.
TEST(EncoderProbe, ConversionsThatEndEarlyDoNotProbe) {
  TestFolder folder;
  FakeFfmpeg fake(folder.path(), {});
  LogLines log;
  MediaTools tools = tools_with(fake.program(), log);
  EncoderChoiceCell cell;
  int reads = 0;
  auto choice = [&] {
    ++reads;
    return cell.get(tools);
  };
  write_file(folder.file("done.avi"), "avi");
  write_file(folder.file("done.mp4"), "mp4");
  EXPECT_FALSE(convert_avi_to_mp4(folder.file("missing.avi"), tools, choice).ok());
  EXPECT_TRUE(convert_avi_to_mp4(folder.file("done.avi"), tools, choice).ok());
  EXPECT_FALSE(convert_avi_to_mp4("relative.avi", tools, choice).ok());
  EXPECT_EQ(reads, 0);
  // No calls at all, so not even the finished MP4 led to a conversion run.
  EXPECT_EQ(fake.calls(), Lines{});
}

}  // namespace
}  // namespace pacewise::testing
