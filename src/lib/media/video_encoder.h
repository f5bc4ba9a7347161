#pragma once
// The H.264 encoders a conversion can use, and the once-per-process choice among them.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/media/media_tools.h"

namespace pacewise {

enum class VideoEncoder : std::uint8_t { nvenc = 0, amf = 1, qsv = 2, libx264 = 3 };

struct VideoEncoderInfo {
  std::string_view ffmpeg_name;
  std::string_view label;
  std::vector<std::string_view> options;  // after "-c:v" and the encoder name
};

const VideoEncoderInfo& encoder_info(VideoEncoder encoder);

// ffmpeg's arguments (without the program) that encode one black frame with `encoder`.
std::vector<std::string> build_probe_args(VideoEncoder encoder);

// Tries the hardware encoders in order and answers the first that works, else libx264.
// Never fails; writes the "[telemetry] " line of its choice.
VideoEncoder detect_gpu_encoder(const MediaTools& tools);

// A cell filled once by detect_gpu_encoder. Readers during the probe wait for it; later
// reads are one atomic load.
class EncoderChoiceCell {
 public:
  VideoEncoder get(const MediaTools& tools);

 private:
  std::once_flag once_;
  std::atomic<std::uint8_t> choice_{0};
};

// The process-wide choice (probed with the default tools on the first read).
VideoEncoder video_encoder_choice();

}  // namespace pacewise
