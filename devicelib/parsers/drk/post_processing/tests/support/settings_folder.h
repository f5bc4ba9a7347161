#pragma once
// A temporary library folder for the post-processing tests: settings files are written into it
// as text and outputs read back as bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/parser/tests/support/temp_folder.h"

namespace drk_post_test {

class SettingsFolder {
 public:
  // Ends with '/'.
  const std::string& Path() const { return folder_.Path(); }
  std::u16string Wide(const std::string& name) const {
    return std::filesystem::path(folder_.File(name)).u16string();
  }
  std::string File(const std::string& name) const { return folder_.File(name); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(folder_.File(name), std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string Read(const std::string& name) const { return ReadPath(folder_.File(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_.File(name)); }
  static std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  ScopedTempFolder folder_;
};

}  // namespace drk_post_test
