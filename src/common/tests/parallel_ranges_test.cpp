#include "common/parallel_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pacewise {
namespace {

TEST(ParallelRanges, EveryRangeRunsOnceOverItsOwnItemsOnSeveralThreads) {
  for (const std::size_t ranges : {std::size_t{1}, std::size_t{3}, parallel_cores(), parallel_cores() * 4}) {
    constexpr std::size_t kCount = 1001;
    std::vector<std::atomic<int>> items(kCount);
    std::vector<std::atomic<int>> runs(ranges);
    std::mutex mutex;
    std::condition_variable joined;
    std::set<std::thread::id> threads;
    bool gave_up = false;
    parallel_ranges(kCount, ranges, [&](std::size_t begin, std::size_t end, std::size_t r) {
      EXPECT_EQ(begin, range_begin(kCount, ranges, r));
      EXPECT_EQ(end, range_begin(kCount, ranges, r + 1));
      ++runs[r];
      for (std::size_t i = begin; i < end; ++i) ++items[i];
      // Each range holds its thread until a second thread has taken a range, so that a busy
      // machine cannot let one thread finish them all first; a serial run waits once, then fails.
      std::unique_lock<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
      joined.notify_all();
      if (ranges > 1 && parallel_cores() > 1 && !gave_up &&
          !joined.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() > 1; })) {
        gave_up = true;
      }
    });
    for (std::size_t r = 0; r < ranges; ++r) EXPECT_EQ(runs[r], 1) << ranges << " " << r;
    for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(items[i], 1) << ranges << " " << i;
    if (ranges > 1 && parallel_cores() > 1) {
      EXPECT_GT(threads.size(), 1u) << ranges;
    }
  }
}

TEST(ParallelRanges, AFailureComesBackAfterTheOtherRangesEnded) {
  std::atomic<int> ended{0};
  const std::size_t ranges = parallel_cores() + 2;
  EXPECT_THROW(parallel_ranges(ranges, ranges,
                               [&](std::size_t, std::size_t, std::size_t r) {
                                 if (r == 1) throw std::runtime_error("range 1");
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                 ++ended;
                               }),
               std::runtime_error);
  EXPECT_EQ(ended, static_cast<int>(ranges) - 1);
}

TEST(ParallelRanges, CallsFromInsideRangesNestAndFinish) {
  // More outer ranges than workers, each waiting on inner ranges: none may wait for a worker
  // that is itself waiting.
  const std::size_t outer = parallel_cores() * 2;
  std::atomic<std::size_t> inner{0};
  parallel_ranges(outer, outer, [&](std::size_t, std::size_t, std::size_t) {
    parallel_ranges(64, 8, [&](std::size_t begin, std::size_t end, std::size_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      inner += end - begin;
    });
  });
  EXPECT_EQ(inner, outer * 64);
}

}  // namespace
}  // namespace pacewise
