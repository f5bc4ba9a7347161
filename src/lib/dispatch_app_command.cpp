#include "lib/dispatch_app_command.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/async_runtime.h"
#include "fof_parser/parse_fof_file.h"
#include "lib/hold_file_body.h"
#include "lib/media/avi_conversion.h"
#include "video_server/video_paths.h"
#include "video_server/video_server.h"

namespace pacewise {

namespace {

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

// A path argument the page must be able to read before the command sees it.
struct PathRule {
  const char* key;
  const char* missing_text;  // the refusal, followed by the path
  bool video_roots_too;      // what the video server would serve passes as well
};

// How a command runs: answered on the main thread, or as a runtime task answering for itself.
enum class Runs { inline_now, as_task };

struct AppCommand {
  std::string_view name;
  std::optional<PathRule> path;
  Runs runs;
  void (*handler)(CommandCall call);
};

void answer_fof_supported(CommandCall call) {
  call.reply.resolve("true");
}
void answer_video_stream_port(CommandCall call) {
  call.reply.resolve(std::to_string(video_stream_port()));
}

// The program's commands; every other name is left to the shell.
constexpr AppCommand kAppCommands[] = {
    {"parse_fof_file", PathRule{"filePath", "File not found: ", false}, Runs::as_task,
     &fof::parse_fof_file_command},
    {"is_fof_supported", std::nullopt, Runs::inline_now, &answer_fof_supported},
    {"convert_avi_to_mp4", PathRule{"aviPath", "Source file not found: ", true}, Runs::as_task,
     &convert_avi_to_mp4_command},
    {"get_video_stream_port", std::nullopt, Runs::inline_now, &answer_video_stream_port},
    // The held record of a parse (parse_fof_file with "holdRecord"): its cancel and its release.
    {"cancel_fof_import", std::nullopt, Runs::inline_now, &fof::cancel_fof_import_command},
    {"release_parsed_record", std::nullopt, Runs::inline_now, &fof::release_parsed_record_command},
    // A ".vbo" sent as it lies on disk, by its handle.
    {"hold_file_body", PathRule{"filePath", "File not found: ", false}, Runs::inline_now,
     &hold_file_body_command},
};

}  // namespace

bool dispatch_app_command(CommandCall call) {
  const auto command = std::find_if(std::begin(kAppCommands), std::end(kAppCommands),
                                    [&](const AppCommand& c) { return c.name == call.name; });
  if (command == std::end(kAppCommands)) return false;
  if (command->path && !path_argument_allowed(call, command->path->key, command->path->video_roots_too)) {
    reject_as_missing(call, command->path->key, command->path->missing_text);
    return true;
  }
  if (command->runs == Runs::inline_now) {
    command->handler(std::move(call));
  } else {
    AsyncRuntime::instance().spawn(
        [handler = command->handler, call = std::move(call)]() mutable { handler(std::move(call)); });
  }
  return true;
}

}  // namespace pacewise
