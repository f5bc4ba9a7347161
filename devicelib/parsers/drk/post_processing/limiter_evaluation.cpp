#include "parsers/drk/post_processing/limiter_evaluation.h"

#include <algorithm>
#include <new>
#include <vector>

namespace drk_post {

std::optional<float> CountOverLimiter(const MeasureSeries& engine, const MeasureSeries& out,
                                      uint64_t runStartMs, uint64_t runDurationMs,
                                      const FmiLimiterSettings& settings) {
  const uint32_t points = settings.ptsNumber;
  if (points > kLargestLimiterWindow) return std::nullopt;
  // The window as a ring: entry j (j samples back) at (newest - j) mod points. Counting the
  // entries above the limit keeps each step constant work whatever the window's length.
  std::vector<float> window;
  try {
    window.assign(points, 0.0f);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  const float limit = settings.limiter;
  uint32_t above = 0.0f > limit ? points : 0;
  const uint32_t period = out.periodMs;
  if (period == 0) return 0.0f;
  const uint64_t first = runStartMs / period;
  uint64_t steps = runDurationMs / period;
  // Past the series' end the count goes on over the engine's last value, for the run's length
  // but no longer than the series again: a damaged lap could otherwise ask for billions of steps.
  steps = first < 2 * uint64_t{out.count} ? std::min<uint64_t>(steps, 2 * uint64_t{out.count} - first) : 0;
  bool armed = false;
  float seconds = 0;
  size_t newest = 0;
  const float step = static_cast<float>(period) / 1000.0f;
  for (uint64_t k = 0; k < steps; ++k) {
    const float v = ValueAt(engine, runStartMs + k * period);
    // Entry 0 takes v, replacing what the shift left there (a copy of entry 1 before it).
    const float previous = window[(newest + points - 1) % points];
    const float replaced = window[newest];
    if (replaced > limit) --above;
    window[newest] = v;
    if (v > limit) ++above;
    if (v > limit && limit >= previous && settings.threshold > v - previous) armed = true;
    if (v <= limit) {
      armed = false;
    } else if (armed && above == points) {
      seconds += step;
    }
    if (first + k < out.count) out.Set(first + k, seconds);
    // The shift: every entry moves one back and entry 0 keeps its value, which the ring shows
    // by copying the newest value into the slot that the oldest leaves.
    const size_t next = (newest + 1) % points;
    if (window[next] > limit) --above;
    window[next] = v;
    if (v > limit) ++above;
    newest = next;
  }
  return seconds;
}

}  // namespace drk_post
