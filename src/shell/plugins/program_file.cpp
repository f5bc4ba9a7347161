#include "shell/plugins/program_file.h"

#include <system_error>

namespace pacewise::shell {

const std::filesystem::path& running_program_file() {
  static const std::filesystem::path file = [] {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("/proc/self/exe") : path;
  }();
  return file;
}

}  // namespace pacewise::shell
