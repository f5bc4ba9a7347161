#pragma once
// Runs fn(item) for every item of a list on at most as many threads as there are cores (the
// calling one among them) and returns when all are done: work inside one call of the library,
// which is itself entered by one thread at a time. The threads are the library's workers
// (os/worker_pool.h), so a call made inside another's item is run too. On several threads the
// first exception is rethrown after every item has run; on one, it ends the call.
#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "os/worker_pool.h"

// maxThreads caps the threads below the cores: items of fine grain, taken in turn, need no more.
template <typename List, typename Fn>
void ParallelEach(List& items, Fn&& fn, size_t maxThreads = static_cast<size_t>(-1)) {
  const size_t count = items.size();
  const size_t threads = std::min({count, maxThreads, os::WorkerCount() + 1});
  if (threads <= 1) {
    for (auto& item : items) fn(item);
    return;
  }
  struct Context {
    List& items;
    std::remove_reference_t<Fn>& fn;
  } context{items, fn};
  os::WorkerBatch batch(
      count, threads - 1,
      [](void* held, size_t index) {
        auto& c = *static_cast<Context*>(held);
        c.fn(c.items[index]);
      },
      &context);
  batch.Join();
}
