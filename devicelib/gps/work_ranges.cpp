/*
 * Cuts an index range into near-equal pieces for ForEachRange, and tests in blocks whether times
 * ascend.
 */
#include "gps/work_ranges.h"

#include <algorithm>
#include <thread>

namespace {

#ifdef DEVICELIB_TEST_SEAMS
size_t forcedRanges = 0;
#endif

constexpr size_t kRangesPerThread = 4;

}  // namespace

RangeSplit SplitIntoRanges(size_t count, size_t minPerThread) {
  // As many threads as ParallelEach runs at most.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // For 10000 entries, a minimum of 4096 and 8 cores, 10000 / 4096 allows 2 threads, hence 8
  // ranges. The inner max keeps a minimum of 0 from dividing by zero.
  size_t threads = std::max<size_t>(1, std::min(cores, count / std::max<size_t>(1, minPerThread)));
  size_t ranges = threads == 1 ? 1 : threads * kRangesPerThread;
#ifdef DEVICELIB_TEST_SEAMS
  if (forcedRanges > 0) {
    ranges = std::max<size_t>(1, std::min(forcedRanges, count));
    threads = std::min(ranges, cores);
  }
#endif
  RangeSplit split{{}, threads};
  split.ranges.reserve(ranges);
  // Each end uses the formula of the next begin, so no index is skipped or repeated: 10 entries in
  // 4 ranges cut at 0, 2, 5, 7 and 10.
  for (size_t r = 0; r < ranges; ++r)
    split.ranges.push_back({r, count * r / ranges, count * (r + 1) / ranges});
  return split;
}

bool IsAscending(const uint64_t* values, size_t count) {
  // Blocks without an early exit inside, so that the comparisons run side by side.
  constexpr size_t kBlock = 1024;
  for (size_t from = 1; from < count; from += kBlock) {
    const size_t to = std::min(count, from + kBlock);
    bool falls = false;
    for (size_t i = from; i < to; ++i) falls |= values[i] < values[i - 1];
    if (falls) return false;
  }
  return true;
}

#ifdef DEVICELIB_TEST_SEAMS
void SetGpsRangeCountForTesting(size_t ranges) {
  forcedRanges = ranges;
}
#endif
