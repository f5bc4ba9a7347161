#include "shell/local_data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "config/path_scope.h"

namespace pacewise::shell {

namespace {

std::filesystem::path xdg_folder(const char* variable, const char* fallback_below_home) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  return std::filesystem::path(config::user_home_folder()) / fallback_below_home;
}

}  // namespace

std::filesystem::path local_data_dir_for(const std::string& identifier) {
  return xdg_folder("XDG_DATA_HOME", ".local/share") / identifier;
}

std::filesystem::path cache_dir_for(const std::string& identifier) {
  return xdg_folder("XDG_CACHE_HOME", ".cache") / identifier;
}

void create_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create the folder " + folder.string() + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw std::runtime_error("cannot create the folder " + folder.string() + ": not a folder");
  }
}

}  // namespace pacewise::shell
