#pragma once
// The foundation's test folder, seen as the library sees folders: a text ending with '/'.
#include <filesystem>
#include <string>

#include "foundation/tests/temp_folder.h"

class ScopedTempFolder {
 public:
  // Ends with '/'.
  const std::string& Path() const { return path_; }
  std::u16string WidePath() const { return std::filesystem::path(path_).u16string(); }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  TempFolder folder_;
  std::string path_ = folder_.path() + "/";
};
