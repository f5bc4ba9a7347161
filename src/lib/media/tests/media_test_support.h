#pragma once
// A test folder under /tmp and a log sink that keeps lines, for the conversion tests.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "lib/media/media_tools.h"

namespace pacewise::testing {

class TestFolder {
 public:
  TestFolder() {
    char pattern[] = "/tmp/pacewise-media-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogLines {
 public:
  std::function<void(std::string_view)> sink() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    };
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Tools that run `program` as ffmpeg and keep the log lines.
inline MediaTools tools_with(const std::string& program, LogLines& log) {
  MediaTools tools;
  tools.find_ffmpeg = [program] { return program; };
  tools.log = log.sink();
  return tools;
}

}  // namespace pacewise::testing
