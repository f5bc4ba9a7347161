#pragma once
// Where the ffmpeg program is: beside our own executable first (an installed package
// carries it there), then whatever the search path finds.
#include <filesystem>
#include <optional>
#include <string>

namespace pacewise {

#ifdef _WIN32
inline constexpr const char* kFfmpegProgramName = "ffmpeg.exe";
#else
inline constexpr const char* kFfmpegProgramName = "ffmpeg";
#endif

// The full path of ffmpeg in `folder` when anything of that name is there, else the bare
// name for the search path.
std::string find_ffmpeg_in(const std::optional<std::filesystem::path>& folder);

// find_ffmpeg_in(the program's folder), computed anew at every call.
std::string find_ffmpeg();

}  // namespace pacewise
