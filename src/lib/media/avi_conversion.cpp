/*
 * Converts an AVI into an MP4 by running ffmpeg as a child process, and wraps that as a command
 * for the page. The work goes from path checks through a lock, a look for a finished MP4, the
 * choice of encoder and the run to a final rename. ffmpeg writes under the temporary name, and
 * only the output of a run that exited with 0 is given the final one. Failures travel back as
 * text, which the command sends as its rejection.
 */
#include "lib/media/avi_conversion.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/utf8_text.h"
#include "lib/media/child_process.h"
#include "lib/media/conversion_paths.h"
#include "lib/media/ffmpeg_locator.h"
#include "lib/media/path_locks.h"

namespace pacewise {

namespace {

constexpr std::size_t kErrorTailLines = 8;

// A path that cannot be examined counts as not there: this overload answers false on an error
// instead of throwing.
bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

ErrorText failure(std::string text) {
  return {std::move(text)};
}

}  // namespace

std::vector<std::string> build_ffmpeg_convert_args(const std::string& source, VideoEncoder choice,
                                                   const std::string& temporary) {
  const VideoEncoderInfo& encoder = encoder_info(choice);
  std::vector<std::string> args{"-i", source, "-c:v", std::string(encoder.ffmpeg_name)};
  for (auto option : encoder.options) args.emplace_back(option);
  // The format is named because ffmpeg cannot tell it from a name ending in .tmp; -y overwrites a
  // leftover temporary file without asking.
  for (const char* arg : {"-an", "-movflags", "+faststart", "-f", "mp4", "-y"}) args.emplace_back(arg);
  args.push_back(temporary);
  return args;
}

Result<std::string> convert_avi_to_mp4(const std::string& avi_path, const MediaTools& tools,
                                       const std::function<VideoEncoder()>& encoder_choice) {
  // A relative path would be looked up below whatever folder the program runs in, and
  // one that begins with "-" would reach ffmpeg as an option.
  if (!std::filesystem::path(avi_path).is_absolute())
    return failure("Source path is not absolute: " + avi_path);
  if (!exists(avi_path)) return failure("Source file not found: " + avi_path);

  ConversionPaths paths = conversion_paths_for(avi_path);
  // Held until the function returns. The key comes from the temporary file and not from the
  // source, so lap.avi and lap.AVI, which share lap.mp4.tmp, wait for each other too.
  PathLock lock(path_lock_key(paths.temporary));

  // Must come after the lock, so that a caller who waited finds the MP4 just made.
  if (exists(paths.mp4)) return paths.mp4;
  if (!is_valid_utf8(paths.temporary)) return failure("Temp path contains invalid characters");

  VideoEncoder choice = encoder_choice();
  const std::string_view label = encoder_info(choice).label;
  std::string ffmpeg = tools.find_ffmpeg ? tools.find_ffmpeg() : find_ffmpeg();
  if (tools.log) tools.log("[telemetry] Converting " + avi_path + " with " + std::string(label));

  std::vector<std::string> argv{ffmpeg};
  for (auto& arg : build_ffmpeg_convert_args(avi_path, choice, paths.temporary))
    argv.push_back(std::move(arg));
  ChildProcessResult run = run_child_process(argv);

  if (!run.started)
    return failure("Failed to start ffmpeg (tried: " + ffmpeg + ") — is it installed and on the PATH? (" +
                   run.start_error + ")");
  // An end by signal lands here as well: SIGKILL is reported as 128 + 9 = 137.
  if (run.exit_code != 0) {
    std::error_code ignored;
    std::filesystem::remove(paths.temporary, ignored);
    return failure("ffmpeg exited with code " + std::to_string(run.exit_code) + " while converting " +
                   avi_path + " (encoder: " + std::string(label) + ").\n\n" +
                   last_output_lines(run.standard_error, kErrorTailLines));
  }
  std::error_code ec;
  // Both names lie in the same folder. When this fails, the finished temporary file stays where it
  // is.
  std::filesystem::rename(paths.temporary, paths.mp4, ec);
  if (ec) return failure("Conversion succeeded but failed to rename temp file: " + ec.message());
  return paths.mp4;
}

void convert_avi_to_mp4_command(CommandCall call) {
  auto avi_path = take_picked_path_argument(call, "aviPath");
  if (!avi_path) return;
  Result<std::string> outcome = convert_avi_to_mp4(*avi_path, default_media_tools(), video_encoder_choice);
  // The page gets the MP4 under the name it can show, and plays it by that name.
  if (outcome)
    call.reply.resolve(
        nlohmann::json(call.picked_names ? call.picked_names->remember(*outcome) : utf8_lossy(*outcome))
            .dump());
  else
    call.reply.reject(outcome.error());
}

}  // namespace pacewise
