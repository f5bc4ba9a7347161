#pragma once
// Splits [0, count) into consecutive ranges and runs fn(begin, end, range) on each, on at most
// `workers` threads (the calling one among them), and returns when every range is done. The
// ranges are fixed by count and workers alone, so callers can prepare per-range state first.
// The first exception a range throws is rethrown here, after every thread has joined.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pacewise {

// The workers for a job of `count` items with at least `grain` per range: the cores, no more.
inline std::size_t parallel_workers(std::size_t count, std::size_t grain) {
  const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(count / std::max<std::size_t>(grain, 1), 1, cores);
}

// Range r of `ranges` equal ranges over [0, count).
inline std::size_t range_begin(std::size_t count, std::size_t ranges, std::size_t r) {
  return count / ranges * r + std::min(r, count % ranges);
}

template <typename Fn>
void parallel_ranges(std::size_t count, std::size_t ranges, Fn&& fn) {
  ranges = std::max<std::size_t>(ranges, 1);
  if (ranges == 1) {
    fn(std::size_t{0}, count, std::size_t{0});
    return;
  }
  std::mutex mutex;
  std::exception_ptr failure;
  auto run = [&](std::size_t r) {
    try {
      fn(range_begin(count, ranges, r), range_begin(count, ranges, r + 1), r);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(ranges - 1);
  try {
    for (std::size_t r = 1; r < ranges; ++r) threads.emplace_back(run, r);
  } catch (...) {
    // No thread for the rest: this one runs them.
    for (std::size_t r = threads.size() + 1; r < ranges; ++r) run(r);
  }
  run(0);
  for (auto& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// Runs fn(item) for every item of [0, count) on at most `workers` threads (the calling one among
// them), each taking the next item when it is done with one: for items of unequal size.
template <typename Fn>
void parallel_items(std::size_t count, std::size_t workers, Fn&& fn) {
  const std::size_t threads = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
  std::atomic<std::size_t> next{0};
  parallel_ranges(threads, threads, [&](std::size_t, std::size_t, std::size_t) {
    for (std::size_t item; (item = next.fetch_add(1)) < count;) fn(item);
  });
}

}  // namespace pacewise
