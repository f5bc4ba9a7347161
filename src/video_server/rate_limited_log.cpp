/*
 * Counts lines per window of at least one second under a mutex, and calls the sink after releasing
 * it, so a slow sink does not hold the lock.
 */
#include "video_server/rate_limited_log.h"

namespace pacewise {

void RateLimitedLog::write(std::string_view line) {
  if (!sink_) return;
  std::string summary;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (now - window_start_ >= std::chrono::seconds(1)) {
      window_start_ = now;
      written_in_window_ = 0;
      // With a bound of 20, 50 lines in one window leave 30 here.
      if (suppressed_ > 0)
        summary = "[video-server] " + std::to_string(suppressed_) + " more refusals were not logged";
      suppressed_ = 0;
    }
    if (written_in_window_ >= per_second_) {
      ++suppressed_;
      return;
    }
    ++written_in_window_;
  }
  if (!summary.empty()) sink_(summary);
  sink_(line);
}

}  // namespace pacewise
