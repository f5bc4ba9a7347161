#pragma once
// The body of the `parse_fof_file` command with the import it runs handed in, so the
// command's own answers can be checked apart from a real import.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/command_call.h"
#include "common/result.h"
#include "fof_parser/imported_session.h"

namespace pacewise::fof {

using ImportTask = std::function<Result<ImportedSession>(std::string path,
                                                         std::optional<std::filesystem::path> resource_dir)>;

void run_import_command(CommandCall call, ImportTask task);

}  // namespace pacewise::fof
