/*
 * Looks the path up at the first call and keeps it, so that call must come before the file is
 * replaced.
 */
#include "shell/plugins/program_file.h"

#include "platform/executable_folder.h"

namespace pacewise::shell {

const std::filesystem::path& running_program_file() {
  static const std::filesystem::path file =
      platform::executable_path().value_or(std::filesystem::path("/proc/self/exe"));
  return file;
}

}  // namespace pacewise::shell
