#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/command_call.h"
#include "common/result.h"
#include "lib/media/media_tools.h"
#include "lib/media/video_encoder.h"

namespace pacewise {

// Body of the `convert_avi_to_mp4` command; runs on a runtime worker and answers the call
// itself with the MP4 path as a JSON string, or with the conversion's error text.
void convert_avi_to_mp4_command(CommandCall call);

// Converts the AVI at `avi_path` (absolute, the system's path) into the MP4 beside it and
// answers the MP4's path, or answers an MP4 that is already there. Blocks while ffmpeg runs.
// `encoder_choice` is read only when ffmpeg is really needed.
Result<std::string> convert_avi_to_mp4(const std::string& avi_path, const MediaTools& tools,
                                       const std::function<VideoEncoder()>& encoder_choice);

// ffmpeg's arguments (without the program): fast-start H.264 MP4 without audio into `temporary`.
std::vector<std::string> build_ffmpeg_convert_args(const std::string& source, VideoEncoder choice,
                                                   const std::string& temporary);

}  // namespace pacewise
