#pragma once
// Splits [0, count) into consecutive ranges and runs fn(begin, end, range) on each, on at most
// `workers` threads (the calling one among them), and returns when every range is done. The
// ranges are fixed by count and workers alone, so callers can prepare per-range state first.
// The first exception a range throws is rethrown here, after every range has ended.
//
// The other threads are the process's range workers, started once: a thread started for every
// call would cost more than a short job's ranges (a fresh stack, and on a virtual machine a
// costly start), and would make a short import pay per megabyte several times what a long one
// pays. A call made from inside a range runs what no idle worker takes itself, so calls nest.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace pacewise {

// The cores the system reports, read once.
std::size_t parallel_cores();

// The workers for a job of `count` items with at least `grain` per range: the cores, no more.
inline std::size_t parallel_workers(std::size_t count, std::size_t grain) {
  return std::clamp<std::size_t>(count / std::max<std::size_t>(grain, 1), 1, parallel_cores());
}

// Range r of `ranges` equal ranges over [0, count).
inline std::size_t range_begin(std::size_t count, std::size_t ranges, std::size_t r) {
  return count / ranges * r + std::min(r, count % ranges);
}

// Runs range(r) for every r in [0, ranges) on the calling thread and idle range workers.
void run_ranges(std::size_t ranges, const std::function<void(std::size_t)>& range);

template <typename Fn>
void parallel_ranges(std::size_t count, std::size_t ranges, Fn&& fn) {
  ranges = std::max<std::size_t>(ranges, 1);
  if (ranges == 1) {
    fn(std::size_t{0}, count, std::size_t{0});
    return;
  }
  run_ranges(ranges,
             [&](std::size_t r) { fn(range_begin(count, ranges, r), range_begin(count, ranges, r + 1), r); });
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
