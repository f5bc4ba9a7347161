#pragma once
// Runs fn(item) for every item of a list on at most as many threads as there are cores (the
// calling one among them) and returns when all are done: work inside one call of the library,
// which is itself entered by one thread at a time. The first exception is rethrown after every
// thread has joined.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// maxThreads caps the threads below the cores: items of fine grain, taken in turn, need no more.
template <typename List, typename Fn>
void ParallelEach(List& items, Fn&& fn, size_t maxThreads = static_cast<size_t>(-1)) {
  const size_t count = items.size();
  const size_t threads =
      std::min({count, maxThreads, static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()))});
  if (threads <= 1) {
    for (auto& item : items) fn(item);
    return;
  }
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::exception_ptr failure;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        fn(items[i]);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  try {
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  } catch (...) {
    // Fewer threads than asked: the ones there (and this one) take every item.
  }
  work();
  for (auto& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}
