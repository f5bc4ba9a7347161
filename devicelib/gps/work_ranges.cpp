#include "gps/work_ranges.h"

#include <algorithm>
#include <thread>

namespace {

#ifdef DEVICELIB_TEST_SEAMS
size_t forcedRanges = 0;
#endif

size_t RangeCount(size_t count, size_t minPerRange) {
#ifdef DEVICELIB_TEST_SEAMS
  if (forcedRanges > 0) return std::max<size_t>(1, std::min(forcedRanges, count));
#endif
  // As many as ParallelEach has threads for.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min(cores, count / std::max<size_t>(1, minPerRange)));
}

}  // namespace

std::vector<WorkRange> SplitIntoRanges(size_t count, size_t minPerRange) {
  const size_t ranges = RangeCount(count, minPerRange);
  std::vector<WorkRange> list;
  list.reserve(ranges);
  for (size_t r = 0; r < ranges; ++r) list.push_back({r, count * r / ranges, count * (r + 1) / ranges});
  return list;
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
