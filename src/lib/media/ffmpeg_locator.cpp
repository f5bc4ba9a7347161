#include "lib/media/ffmpeg_locator.h"

#include <system_error>

namespace pacewise {

std::optional<std::filesystem::path> program_folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

std::string find_ffmpeg_in(const std::optional<std::filesystem::path>& folder) {
  if (folder) {
    auto candidate = *folder / kFfmpegProgramName;
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) return candidate.string();
  }
  return kFfmpegProgramName;
}

std::string find_ffmpeg() {
  return find_ffmpeg_in(program_folder());
}

}  // namespace pacewise
