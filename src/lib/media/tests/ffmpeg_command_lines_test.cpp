/*
 * Pins the exact ffmpeg argument lists for conversions and probes, the encoder labels and the
 * lookup of the ffmpeg program. Nothing is encoded here: the lists are compared as whole vectors,
 * so a changed value or a changed order fails.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "lib/media/avi_conversion.h"
#include "lib/media/ffmpeg_locator.h"
#include "lib/media/video_encoder.h"
#include "media_test_support.h"

namespace pacewise {
namespace {

using Args = std::vector<std::string>;

// Order matters to ffmpeg: options apply to the next file named, so the encoder settings stand
// after the input and before the output. The output ends in ".tmp", which names no format, hence
// the explicit "-f mp4".
TEST(FfmpegCommandLines, ConversionArgumentsPerEncoder) {
  EXPECT_EQ(build_ffmpeg_convert_args("/cam/lap.avi", VideoEncoder::libx264, "/cam/lap.mp4.tmp"),
            (Args{"-i", "/cam/lap.avi", "-c:v", "libx264", "-preset", "fast", "-crf", "22", "-an",
                  "-movflags", "+faststart", "-f", "mp4", "-y", "/cam/lap.mp4.tmp"}));
  EXPECT_EQ(build_ffmpeg_convert_args("/a.avi", VideoEncoder::nvenc, "/a.mp4.tmp"),
            (Args{"-i", "/a.avi", "-c:v", "h264_nvenc", "-preset", "p4", "-cq", "23", "-an", "-movflags",
                  "+faststart", "-f", "mp4", "-y", "/a.mp4.tmp"}));
  EXPECT_EQ(build_ffmpeg_convert_args("/a.avi", VideoEncoder::amf, "/a.mp4.tmp"),
            (Args{"-i", "/a.avi", "-c:v", "h264_amf", "-quality", "balanced", "-an", "-movflags",
                  "+faststart", "-f", "mp4", "-y", "/a.mp4.tmp"}));
  EXPECT_EQ(build_ffmpeg_convert_args("/a.avi", VideoEncoder::qsv, "/a.mp4.tmp"),
            (Args{"-i", "/a.avi", "-c:v", "h264_qsv", "-global_quality", "23", "-an", "-movflags",
                  "+faststart", "-f", "mp4", "-y", "/a.mp4.tmp"}));
}

// FakeFfmpeg relies on these positions: it knows a probe by its second argument, "lavfi", and
// reads the encoder from the eighth.
TEST(FfmpegCommandLines, ProbeArgumentsAndLabels) {
  EXPECT_EQ(build_probe_args(VideoEncoder::amf),
            (Args{"-f", "lavfi", "-i", "color=black:s=64x64:r=1", "-frames:v", "1", "-c:v", "h264_amf", "-f",
                  "null", "-"}));
  EXPECT_EQ(encoder_info(VideoEncoder::nvenc).label, "NVIDIA NVENC");
  EXPECT_EQ(encoder_info(VideoEncoder::amf).label, "AMD AMF");
  EXPECT_EQ(encoder_info(VideoEncoder::qsv).label, "Intel QuickSync");
  EXPECT_EQ(encoder_info(VideoEncoder::libx264).label, "CPU (libx264)");
}

TEST(FindFfmpeg, BesideTheProgramFirstThenTheSearchPath) {
  testing::TestFolder with_file, with_folder, empty;
  // An empty file is enough, since the lookup goes by the name being there and not by what the
  // file holds.
  testing::write_file(with_file.file("ffmpeg"), "");
  std::filesystem::create_directory(with_folder.file("ffmpeg"));
  EXPECT_EQ(find_ffmpeg_in(with_file.path()), with_file.file("ffmpeg"));
  EXPECT_EQ(find_ffmpeg_in(with_folder.path()), with_folder.file("ffmpeg"));  // anything of that name
  // The bare name leaves the search to the PATH when the program is started.
  EXPECT_EQ(find_ffmpeg_in(empty.path()), "ffmpeg");
  EXPECT_EQ(find_ffmpeg_in(std::nullopt), "ffmpeg");

  EXPECT_EQ(find_ffmpeg(), "ffmpeg");  // nothing named ffmpeg beside this test program
}

}  // namespace
}  // namespace pacewise
