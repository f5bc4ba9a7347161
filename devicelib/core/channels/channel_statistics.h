#pragma once
// How regularly a channel was sampled: the distribution of intervals between its stored
// samples, and the plain-text block that the diagnostic report shows for it.
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

struct SamplingReport {
  std::string name;
  uint32_t type = 0;
  uint16_t index = 0;
  uint64_t period = 0;     // nominal, microseconds
  uint64_t firstTime = 0;  // the stored extremes, microseconds
  uint64_t lastTime = 0;
  const std::map<uint64_t, uint64_t>* intervals = nullptr;  // microseconds -> count
};

// Keys are the intervals in whole milliseconds (low 32 bits read as signed, truncated toward
// zero); when several intervals give one key, the smallest interval's count is kept.
void IntervalHistogramByMilliseconds(const std::map<uint64_t, uint64_t>& intervals,
                                     std::map<std::string, int32_t>& out);

// Nominal period, share of matching intervals, mean and spread, the distribution, the three
// most frequent intervals and the stored against the expected sample count.
void WriteSamplingStatistics(std::ostream& out, const SamplingReport& report);
