#pragma once
// A log sink that keeps lines and tools around a chosen ffmpeg, for the conversion tests.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/testing/test_folder.h"
#include "lib/media/media_tools.h"

namespace pacewise::testing {

// A conversion's answer as one text: the MP4 path, or the error text.
inline std::string text_of(const Result<std::string>& outcome) {
  return outcome ? *outcome : outcome.error();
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
