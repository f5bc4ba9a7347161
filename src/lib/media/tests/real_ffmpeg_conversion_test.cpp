// The conversion with Debian's ffmpeg on an AVI that the test makes itself (video plus
// audio): the MP4 holds one H.264 stream, no audio, and its index before its data.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "lib/media/avi_conversion.h"
#include "lib/media/child_process.h"
#include "media_test_support.h"

namespace pacewise::testing {
namespace {

// Makes one second of 160x120 video at 10 frames a second with a sine tone. It returns void
// because a fatal assertion needs that, and such a failure leaves only this helper, not the
// calling test.
void make_avi(const std::string& path) {
  ChildProcessResult r = run_child_process({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                                            "-i", "testsrc=duration=1:size=160x120:rate=10", "-f", "lavfi",
                                            "-i", "sine=frequency=440:duration=1", "-c:v", "mpeg4", "-c:a",
                                            "pcm_s16le", "-shortest", "-y", path});
  ASSERT_EQ(r.exit_code, 0) << r.standard_error;
}

// Parsing throws when ffprobe printed no JSON, which ends the calling test with that exception.
nlohmann::json probe_streams(const std::string& path) {
  ChildProcessResult r = run_child_process({"ffprobe", "-v", "error", "-show_streams", "-of", "json", path});
  EXPECT_EQ(r.exit_code, 0) << r.standard_error;
  return nlohmann::json::parse(r.standard_output)["streams"];
}

// The four-letter types of the file's top-level boxes, in order.
std::vector<std::string> top_level_boxes(const std::string& path) {
  std::string bytes = read_file(path);
  std::vector<std::string> types;
  std::uint64_t at = 0;
  // Reads a big-endian 32-bit number. The cast to an unsigned byte comes first because a plain
  // char may be signed, and 0xFF would then fill the upper bits. It checks no bounds, so callers
  // make sure that four bytes are there.
  auto u32 = [&](std::uint64_t i) {
    return (std::uint64_t(std::uint8_t(bytes[i])) << 24) | (std::uint64_t(std::uint8_t(bytes[i + 1])) << 16) |
           (std::uint64_t(std::uint8_t(bytes[i + 2])) << 8) | std::uint64_t(std::uint8_t(bytes[i + 3]));
  };
  while (at + 8 <= bytes.size()) {
    std::uint64_t size = u32(at);
    types.push_back(bytes.substr(at + 4, 4));
    // A size of 1 means that the real size follows the type as 64 bits: high and low words of 0
    // and 5000 give 5000. If those eight bytes are missing, the size stays 1 and is reported as
    // bad below.
    if (size == 1 && at + 16 <= bytes.size()) size = (u32(at + 8) << 32) | u32(at + 12);
    if (size == 0) break;  // to the end of the file
    // The size includes the 8-byte header, so a smaller one cannot be right and would put the next
    // read inside this header.
    if (size < 8) return {"bad box size"};
    at += size;
  }
  return types;
}

// Runs the whole path with the default tools, so the encoder is whichever one the probe finds
// working on this machine.
TEST(RealFfmpegConversion, MakesAFastStartH264Mp4WithoutAudio) {
  TestFolder folder;
  std::string avi = folder.file("onboard.avi");
  make_avi(avi);
  auto source_streams = probe_streams(avi);
  ASSERT_EQ(source_streams.size(), 2u);  // the source really has sound

  LogLines log;
  MediaTools tools = default_media_tools();
  tools.log = log.sink();
  EncoderChoiceCell cell;
  Result<std::string> r = convert_avi_to_mp4(avi, tools, [&] { return cell.get(tools); });
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_EQ(text_of(r), folder.file("onboard.mp4"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("onboard.mp4.tmp")));

  auto streams = probe_streams(text_of(r));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0]["codec_type"], "video");
  EXPECT_EQ(streams[0]["codec_name"], "h264");

  auto boxes = top_level_boxes(text_of(r));
  auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  // Both boxes must be found before their positions are compared: a missing "mdat" would sit at
  // the end of the list and let the order check pass.
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());

  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  // Only the prefix is checked, as the rest of the selection line depends on the machine's GPU.
  EXPECT_EQ(lines[0].rfind("[telemetry] ", 0), 0u);
  // Asking the cell again returns the stored choice without another probe.
  EXPECT_EQ(lines[1],
            "[telemetry] Converting " + avi + " with " + std::string(encoder_info(cell.get(tools)).label));
}

TEST(RealFfmpegConversion, AFileThatIsNoVideoFailsWithFfmpegsOwnWords) {
  TestFolder folder;
  std::string avi = folder.file("broken.avi");
  write_file(avi, "this is not a video\n");
  LogLines log;
  MediaTools tools = default_media_tools();
  tools.log = log.sink();
  // A fixed encoder skips the probe and makes the label in the error text predictable.
  Result<std::string> r = convert_avi_to_mp4(avi, tools, [] { return VideoEncoder::libx264; });
  EXPECT_FALSE(r.ok());
  std::string head = "ffmpeg exited with code 1 while converting " + avi + " (encoder: CPU (libx264)).\n\n";
  EXPECT_EQ(text_of(r).substr(0, head.size()), head) << text_of(r);
  // ffmpeg's own output varies between builds, so only the start of the text and this one line are
  // compared.
  EXPECT_NE(text_of(r).find("\n" + avi + ": Invalid data found when processing input"), std::string::npos)
      << text_of(r);
  // A failed conversion leaves neither the temporary file nor an MP4 behind.
  EXPECT_FALSE(std::filesystem::exists(folder.file("broken.mp4.tmp")));
  EXPECT_FALSE(std::filesystem::exists(folder.file("broken.mp4")));
}

TEST(RealFfmpegConversion, TheCommandAnswersThroughTheProcessWideChoice) {
  TestFolder folder;
  std::string avi = folder.file("cmd.AVI");
  make_avi(avi);
  std::string resolved, rejected;
  CommandCall call;
  call.name = "convert_avi_to_mp4";
  call.args = {{"aviPath", avi}};
  // The callbacks write to locals that are read right after the call, so the test needs the answer
  // to arrive before the command returns.
  call.reply.resolve = [&](std::string json) { resolved = std::move(json); };
  call.reply.reject = [&](std::string error) { rejected = std::move(error); };
  convert_avi_to_mp4_command(std::move(call));
  EXPECT_EQ(rejected, "");
  // The answer is JSON text, so the path is expected in quotes and escaped.
  EXPECT_EQ(resolved, nlohmann::json(folder.file("cmd.mp4")).dump());
  EXPECT_EQ(probe_streams(folder.file("cmd.mp4")).size(), 1u);
}

}  // namespace
}  // namespace pacewise::testing
