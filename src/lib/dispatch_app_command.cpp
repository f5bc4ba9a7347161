#include "lib/dispatch_app_command.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/async_runtime.h"
#include "fof_parser/parse_fof_file.h"
#include "lib/media/avi_conversion.h"
#include "video_server/video_paths.h"
#include "video_server/video_server.h"

namespace pacewise {

namespace {

constexpr std::string_view kParseFofFile = "parse_fof_file";               // 14
constexpr std::string_view kIsFofSupported = "is_fof_supported";           // 16
constexpr std::string_view kConvertAviToMp4 = "convert_avi_to_mp4";        // 18
constexpr std::string_view kGetVideoStreamPort = "get_video_stream_port";  // 21
// The held record of a parse (parse_fof_file with "holdRecord"): its cancel and its release.
constexpr std::string_view kCancelFofImport = "cancel_fof_import";          // 17
constexpr std::string_view kReleaseParsedRecord = "release_parsed_record";  // 21

static_assert(kParseFofFile.size() == 14 && kIsFofSupported.size() == 16 && kConvertAviToMp4.size() == 18 &&
              kGetVideoStreamPort.size() == 21 && kCancelFofImport.size() == 17 &&
              kReleaseParsedRecord.size() == 21);

// Whether the page may have the program read the file its path argument `key` names: what it
// could read anyway, by the path and by the file the path leads to after its links (and for a
// conversion what the video server would serve). A missing, ill-typed or relative argument is
// left to the command's own answer.
bool path_argument_allowed(const CommandCall& call, const char* key, bool video_roots_too) {
  auto it = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (it == call.args.end() || !it->is_string()) return true;
  std::string path = it->get<std::string>();
  if (call.picked_names) {
    auto system = call.picked_names->system_path(path);
    if (!system) return true;  // the command names the clash of picks
    path = std::move(*system);
  }
  const std::filesystem::path given(path);
  if (!given.is_absolute()) return true;
  auto allows = [&](const std::string& p) {
    return (call.page_may_read && call.page_may_read(p)) || (video_roots_too && is_in_allowed_video_roots(p));
  };
  const std::filesystem::path normal = given.lexically_normal();
  if (!allows(normal.string())) return false;
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(normal, ec);
  return ec || allows(target.string());
}

// A refused path reads like a missing file, so the page cannot probe outside what it may read.
void reject_as_missing(CommandCall& call, const char* key, const char* text) {
  call.reply.reject(text + call.args[key].get<std::string>());
}

}  // namespace

bool dispatch_app_command(CommandCall call) {
  const std::string_view name = call.name;
  switch (name.size()) {
    case kParseFofFile.size():
      if (name != kParseFofFile) return false;
      if (!path_argument_allowed(call, "filePath", false)) {
        reject_as_missing(call, "filePath", "File not found: ");
        return true;
      }
      AsyncRuntime::instance().spawn(
          [call = std::move(call)]() mutable { fof::parse_fof_file_command(std::move(call)); });
      return true;
    case kIsFofSupported.size():
      if (name != kIsFofSupported) return false;
      call.reply.resolve("true");
      return true;
    case kConvertAviToMp4.size():
      if (name != kConvertAviToMp4) return false;
      if (!path_argument_allowed(call, "aviPath", true)) {
        reject_as_missing(call, "aviPath", "Source file not found: ");
        return true;
      }
      AsyncRuntime::instance().spawn(
          [call = std::move(call)]() mutable { convert_avi_to_mp4_command(std::move(call)); });
      return true;
    case kCancelFofImport.size():
      if (name != kCancelFofImport) return false;
      fof::cancel_fof_import_command(std::move(call));
      return true;
    case kGetVideoStreamPort.size():
      if (name == kReleaseParsedRecord) {
        fof::release_parsed_record_command(std::move(call));
        return true;
      }
      if (name != kGetVideoStreamPort) return false;
      call.reply.resolve(std::to_string(video_stream_port()));
      return true;
    default:
      return false;
  }
}

}  // namespace pacewise
