#pragma once
// The shared test folder as the library's tests use it: paths as UTF-8 texts.
#include <sys/stat.h>

#include <string>

#include "testing/temp_folder.h"

class TempFolder {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::u16string wide(const std::string& name = "") const {
    const std::string p = name.empty() ? path_ : path_ + "/" + name;
    return std::u16string(p.begin(), p.end());  // test paths are ASCII
  }

 private:
  pacewise::testing::TempFolder folder_{"devicelib-test"};
  std::string path_ = folder_.path().string();
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  pacewise::testing::write_file(path, bytes);
}

inline std::string ReadFile(const std::string& path) {
  return pacewise::testing::read_file(path);
}

// -1 when the path does not exist.
inline long long FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}
