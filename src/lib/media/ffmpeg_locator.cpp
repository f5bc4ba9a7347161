/*
 * Prefers an ffmpeg in the given folder and otherwise answers the bare name, so an unknown folder
 * or a failed lookup still leaves the search path to try.
 */
#include "lib/media/ffmpeg_locator.h"

#include <system_error>

#include "platform/executable_folder.h"

namespace pacewise {

std::string find_ffmpeg_in(const std::optional<std::filesystem::path>& folder) {
  if (folder) {
    auto candidate = *folder / kFfmpegProgramName;
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) return candidate.string();
  }
  return kFfmpegProgramName;
}

std::string find_ffmpeg() {
  return find_ffmpeg_in(platform::executable_folder());
}

}  // namespace pacewise
