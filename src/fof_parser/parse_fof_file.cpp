#include "fof_parser/parse_fof_file.h"

#include <exception>
#include <memory>
#include <utility>

#include "common/async_runtime.h"
#include "common/utf8_text.h"
#include "fof_parser/debug_text.h"
#include "fof_parser/diagnostics.h"
#include "fof_parser/import_command.h"
#include "fof_parser/import_logger_file.h"
#include "fof_parser/session_json.h"

namespace pacewise::fof {

void run_import_command(CommandCall call, ImportTask task) {
  auto file_path = take_text_argument(call, "filePath");
  if (!file_path) return;
  if (call.picked_names) {
    auto system = call.picked_names->system_path(*file_path);
    if (!system) {
      call.reply.reject(system.error());
      return;
    }
    file_path = std::move(*system);
  }
  std::optional<std::filesystem::path> resource_dir;
  if (call.resource_dir) resource_dir = call.resource_dir();
  diagnostic_line("[fof_parser] resource_dir = " + debug_optional(resource_dir));

  struct Shared {
    std::optional<Result<ImportedSession>> outcome;
    CommandReply reply;
  };
  auto shared = std::make_shared<Shared>();
  shared->reply = std::move(call.reply);

  AsyncRuntime::instance().spawn_blocking(
      [shared, task = std::move(task), path = std::move(*file_path), resource_dir]() mutable {
        shared->outcome.emplace(task(std::move(path), std::move(resource_dir)));
      },
      [shared](const char* failure) {
        if (failure) {
          shared->reply.reject(std::string("Parse task failed: ") + failure);
          return;
        }
        Result<ImportedSession>& outcome = *shared->outcome;
        if (!outcome) {
          // The texts name the file by its system path, which need not be UTF-8.
          shared->reply.reject(utf8_lossy(outcome.error()));
          return;
        }
        std::string json;
        try {
          json = session_to_json(std::move(outcome).value());
        } catch (const std::exception& e) {
          shared->reply.reject(std::string("Parse task failed: ") + e.what());
          return;
        }
        shared->reply.resolve(std::move(json));
      });
}

void parse_fof_file_command(CommandCall call) {
  run_import_command(std::move(call), import_blocking_task);
}

}  // namespace pacewise::fof
