/*
 * Finds the running program by reading the /proc/self/exe link and takes the folder from that
 * path; a link that cannot be read gives nullopt for both.
 */
#include "platform/executable_folder.h"

#include <system_error>

namespace pacewise::platform {

std::optional<std::filesystem::path> executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> executable_folder() {
  auto path = executable_path();
  if (!path || !path->has_parent_path()) return std::nullopt;
  return path->parent_path();
}

}  // namespace pacewise::platform
