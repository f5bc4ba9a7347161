#include "fof_parser/library_platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <system_error>

namespace pacewise::fof::platform {

const char* const kSharedLibrarySuffix = ".so";

const std::vector<std::string>& companion_library_names() {
  static const std::vector<std::string> none;
  return none;
}

namespace {

LoadAttempt open_with_dlopen(const char* name) {
  dlerror();  // clear a reason left by an earlier call
  LoadAttempt attempt;
  // RTLD_LOCAL keeps the library's symbols to itself; RTLD_NOW reports missing symbols here
  // rather than as a crash in the middle of an import.
  attempt.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!attempt.handle) attempt.system_reported_error = dlerror() != nullptr;
  return attempt;
}

}  // namespace

LoadAttempt load_library_file(const std::filesystem::path& path) {
  // dlopen searches only when the name has no '/'; a relative folder gets "./" so it stays a path.
  std::string text = path.string();
  if (text.find('/') == std::string::npos) text = "./" + text;
  return open_with_dlopen(text.c_str());
}

LoadAttempt load_library_by_name(const std::string& file_name) {
  if (file_name.find('/') != std::string::npos) return {};
  return open_with_dlopen(file_name.c_str());
}

LoadAttempt find_export(void* handle, const char* name) {
  dlerror();
  LoadAttempt attempt;
  attempt.handle = dlsym(handle, name);
  if (!attempt.handle) attempt.system_reported_error = dlerror() != nullptr;
  return attempt;
}

void release_library(void* handle) {
  if (handle) dlclose(handle);
}

bool path_exists(std::string_view path_text) {
  if (path_text.find('\0') != std::string_view::npos) return false;
  struct stat info;
  return ::stat(std::string(path_text).c_str(), &info) == 0;
}

bool path_exists(const std::filesystem::path& path) {
  return path_exists(std::string_view(path.native()));
}

}  // namespace pacewise::fof::platform
