#pragma once
// One logger-file import: the checks of the picked path, the folders the device library is
// looked for in, the passes over the library's three channel sets, and the record.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "fof_parser/imported_session.h"

namespace pacewise::fof {

// The refusal of a camera container picked in place of a logger file.
extern const char* const kCameraFileText;

// The path's final component, empty when it has none (it ends in "..", or is a root).
std::string path_file_name(std::string_view path);
// The lower-cased text after the final component's last '.'; empty when there is none or the
// only '.' starts the name.
std::string path_extension(std::string_view path);

// Folders searched for the device library, in order: the resource folder's "dlls" and the
// resource folder itself (each when it exists), the program's folder, and its "dlls" when that
// exists. Only the program's own folders: never the logger file's folder or the current one.
std::vector<std::filesystem::path> device_library_search_folders(
    const std::optional<std::filesystem::path>& resource_dir,
    const std::optional<std::filesystem::path>& executable);

// What a long import tells while it runs, and asks between its steps: the library parses the
// whole file inside one call, so a cancel takes effect when that call has returned.
struct ImportProgress {
  std::function<void(int percent, const char* message)> report;
  std::function<bool()> cancelled;
};
extern const char* const kImportCancelledText;

Result<ImportedSession> import_logger_file(std::string_view path,
                                           const std::optional<std::filesystem::path>& resource_dir,
                                           const ImportProgress* progress = nullptr);

// The blocking-pool task body.
Result<ImportedSession> import_blocking_task(std::string path,
                                             std::optional<std::filesystem::path> resource_dir);

}  // namespace pacewise::fof
