/*
 * Reads a sample series between its samples: with a 20 ms period, t = 50 gives j = 2 and r = 10,
 * halfway from sample 2 to 3.
 */
#include "parsers/drk/post_processing/measure_series.h"

#include <algorithm>

namespace drk_post {

float ValueAt(const float* samples, uint32_t count, uint32_t periodMs, uint64_t t) {
  if (!samples || count < 2 || periodMs == 0) return 0;
  const uint64_t j = t / periodMs;
  const uint64_t r = t % periodMs;
  const float a = samples[std::min<uint64_t>(j, count - 1)];
  const float b = samples[std::min<uint64_t>(j + 1, count - 1)];
  return (b - a) * static_cast<float>(r) / static_cast<float>(periodMs) + a;
}

}  // namespace drk_post
