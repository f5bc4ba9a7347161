#pragma once
// Where a downloaded update lives until it has been verified: a file of the user's alone (mode
// 0600, not executable) beside the program, so that installing it is one atomic rename over the
// program file. It is removed unless it was installed.
#include <filesystem>
#include <memory>
#include <string_view>

#include "common/result.h"
#include "platform/unique_fd.h"

namespace pacewise::shell::update {

class PrivateDownload {
 public:
  static Result<std::unique_ptr<PrivateDownload>> create_beside(const std::filesystem::path& program_file);
  ~PrivateDownload();
  PrivateDownload(const PrivateDownload&) = delete;
  PrivateDownload& operator=(const PrivateDownload&) = delete;

  bool write(std::string_view bytes);
  // Flushes the content to disk.
  Result<void> finish();
  const std::filesystem::path& path() const { return path_; }
  // Gives the file the program file's permissions and renames it over the program file.
  Result<void> replace(const std::filesystem::path& program_file);

 private:
  PrivateDownload(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  platform::UniqueFd fd_;
  std::filesystem::path path_;
  bool installed_ = false;
};

}  // namespace pacewise::shell::update
