/*
 * Picks the H.264 encoder for conversions by letting ffmpeg encode one tiny frame with each GPU
 * candidate in turn and taking the first that succeeds, or libx264 if none does. A table holds the
 * name, label and quality options of each encoder, and both the probe arguments and the log lines
 * draw on it. EncoderChoiceCell keeps the first result, so later callers do not probe again.
 */
#include "lib/media/video_encoder.h"

#include "lib/media/child_process.h"
#include "lib/media/ffmpeg_locator.h"

namespace pacewise {

namespace {

// Indexed by the VideoEncoder value, so the rows must stay in the order of the enum.
const VideoEncoderInfo kEncoders[] = {
    {"h264_nvenc", "NVIDIA NVENC", {"-preset", "p4", "-cq", "23"}},
    {"h264_amf", "AMD AMF", {"-quality", "balanced"}},
    {"h264_qsv", "Intel QuickSync", {"-global_quality", "23"}},
    {"libx264", "CPU (libx264)", {"-preset", "fast", "-crf", "22"}},
};

void write_log(const MediaTools& tools, const std::string& line) {
  // The log is optional, and calling an empty std::function would throw.
  if (tools.log) tools.log(line);
}

}  // namespace

const VideoEncoderInfo& encoder_info(VideoEncoder encoder) {
  return kEncoders[static_cast<std::uint8_t>(encoder)];
}

std::vector<std::string> build_probe_args(VideoEncoder encoder) {
  return {"-f",        "lavfi", "-i",   "color=black:s=64x64:r=1",
          "-frames:v", "1",     "-c:v", std::string(encoder_info(encoder).ffmpeg_name),
          "-f",        "null",  "-"};
}

VideoEncoder detect_gpu_encoder(const MediaTools& tools) {
  std::string ffmpeg = tools.find_ffmpeg ? tools.find_ffmpeg() : find_ffmpeg();
  ChildProcessOptions options;
  // Only the exit code decides, so the output is not collected.
  options.capture_output = false;
  options.time_limit = tools.probe_time_limit;
  for (VideoEncoder candidate : {VideoEncoder::nvenc, VideoEncoder::amf, VideoEncoder::qsv}) {
    std::vector<std::string> argv{ffmpeg};
    for (auto& arg : build_probe_args(candidate)) argv.push_back(std::move(arg));
    ChildProcessResult run = run_child_process(argv, options);
    if (run.started && !run.timed_out && run.exit_code == 0) {
      write_log(tools, "[telemetry] GPU encoder selected: " + std::string(encoder_info(candidate).label));
      return candidate;
    }
  }
  write_log(tools, "[telemetry] No GPU encoder available; falling back to CPU (libx264)");
  return VideoEncoder::libx264;
}

VideoEncoder EncoderChoiceCell::get(const MediaTools& tools) {
  // Callers that arrive during the probe wait here for its result. Only the first caller's tools
  // are used, and if the probe throws, the next caller runs it again.
  std::call_once(once_, [&] {
    choice_.store(static_cast<std::uint8_t>(detect_gpu_encoder(tools)), std::memory_order_release);
  });
  return static_cast<VideoEncoder>(choice_.load(std::memory_order_acquire));
}

// The static cell is made once, even with several threads calling, and keeps its choice until the
// process ends.
VideoEncoder video_encoder_choice() {
  static EncoderChoiceCell cell;
  return cell.get(default_media_tools());
}

}  // namespace pacewise
