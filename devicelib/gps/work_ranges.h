#pragma once
// The GPS passes split a long series into index ranges and run them on the cores; each range
// writes only its own part of outputs sized beforehand, so the results are those of one pass
// over the whole. A short series is one range, run on the calling thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/process/parallel_each.h"

struct WorkRange {
  size_t index;  // the range's place in the list
  size_t begin;
  size_t end;
};

struct RangeSplit {
  std::vector<WorkRange> ranges;
  size_t threads;
};

// Below this many entries per thread (a fix's series or a smoothed grid point, some 100 ns
// each) starting a thread costs more than it saves; a light pass asks for more.
inline constexpr size_t kMinEntriesPerThread = 4096;

// [0, count) on one thread per core at most, each with at least minPerThread entries, in equal
// ranges, a few per thread: a thread that the machine's load holds back leaves its later ranges
// to the others. One range for a count of 0.
RangeSplit SplitIntoRanges(size_t count, size_t minPerThread = kMinEntriesPerThread);

// fn(range) for every range of the split, on its threads (the calling one among them), each
// thread taking the next range not yet taken.
template <typename Fn>
void ForEachRange(const RangeSplit& split, Fn&& fn) {
  ParallelEach(split.ranges, fn, split.threads);
}

// Whether no value is below the one before it: ranges over times then find their starts by a
// binary search.
bool IsAscending(const uint64_t* values, size_t count);

// Test seam, in test builds only (DEVICELIB_TEST_SEAMS): while above 0, every split makes that
// many ranges (fewer only when count is smaller), however short; 0 restores the split above.
void SetGpsRangeCountForTesting(size_t ranges);
