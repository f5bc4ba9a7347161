#pragma once
// What the conversion and the encoder probe rely on outside themselves, in one place so
// tests can point them at a fake ffmpeg and read their log lines.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace pacewise {

struct MediaTools {
  std::function<std::string()> find_ffmpeg;
  std::function<void(std::string_view line)> log;
  // One probe run that has not ended by then counts as a failed candidate: a stuck
  // graphics driver must not hold every conversion for ever.
  std::chrono::milliseconds probe_time_limit{20000};
};

// find_ffmpeg() and standard error.
MediaTools default_media_tools();

}  // namespace pacewise
