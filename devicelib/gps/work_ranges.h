#pragma once
// The GPS passes split a long series into index ranges, at most one per core, and run them with
// ParallelEach; each range writes only its own part of outputs sized beforehand, so the results
// are those of one pass over the whole. A short series is one range, run on the calling thread.
#include <cstddef>
#include <cstdint>
#include <vector>

struct WorkRange {
  size_t index;  // the range's place in the list
  size_t begin;
  size_t end;
};

// Below this many entries per range (a fix's series or a smoothed grid point, some 100 ns each)
// starting a thread costs more than it saves; a light pass asks for more.
inline constexpr size_t kMinEntriesPerRange = 4096;

// [0, count) in equal ranges of at least minPerRange, one per core at most; one range for a
// count of 0.
std::vector<WorkRange> SplitIntoRanges(size_t count, size_t minPerRange = kMinEntriesPerRange);

// Test seam, in test builds only (DEVICELIB_TEST_SEAMS): while above 0, every split makes that
// many ranges (fewer only when count is smaller), however short; 0 restores the split above.
void SetGpsRangeCountForTesting(size_t ranges);

// Whether no value is below the one before it: ranges over times then find their starts by a
// binary search.
bool IsAscending(const uint64_t* values, size_t count);
