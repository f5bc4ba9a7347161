#pragma once
// Refusal lines at a bounded rate: a flood of connections must not flood the log. Lines past
// the bound in one second are counted, and the count is written before the next line that
// gets through.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace pacewise {

class RateLimitedLog {
 public:
  using Sink = std::function<void(std::string_view line)>;
  RateLimitedLog(Sink sink, std::size_t lines_per_second)
      : sink_(std::move(sink)), per_second_(lines_per_second) {}

  void write(std::string_view line);

 private:
  Sink sink_;
  std::size_t per_second_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point window_start_{};
  std::size_t written_in_window_ = 0;
  std::size_t suppressed_ = 0;
};

}  // namespace pacewise
