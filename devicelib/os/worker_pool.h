#pragma once
// The library's worker threads, one per core but the caller's. They are started when a batch
// first needs them while the pool is in use and are stopped and joined when its last use ends,
// so an open file starts them once and no thread outlives the work: the host unloads the
// library after each import. Every parallel step runs its items as a batch on them; the thread
// that waits for a batch takes its untaken items itself, so a batch made inside another batch's
// item never waits for a worker that is busy with the outer one.
#include <atomic>
#include <cstddef>
#include <exception>

namespace os {

// Keeps the workers, once started, until the last use ends; that one stops and joins them.
class WorkerPoolUse {
 public:
  WorkerPoolUse();
  ~WorkerPoolUse();
  WorkerPoolUse(WorkerPoolUse&& other) noexcept;
  WorkerPoolUse& operator=(WorkerPoolUse&& other) noexcept;
  WorkerPoolUse(const WorkerPoolUse&) = delete;
  WorkerPoolUse& operator=(const WorkerPoolUse&) = delete;

 private:
  bool held_ = true;
};

// The pool's workers: one per core but the calling one (0 on one core).
size_t WorkerCount();

// run(context, i) for every i in [0, count): on at most `helpers` workers from the start, and
// on the thread that joins it. A batch is itself a use of the pool, so a batch made without
// one starts its workers and joins them at its end.
class WorkerBatch {
 public:
  using Item = void (*)(void* context, size_t index);
  WorkerBatch(size_t count, size_t helpers, Item run, void* context);
  // Joins the batch; what an item threw is dropped.
  ~WorkerBatch();
  WorkerBatch(const WorkerBatch&) = delete;
  WorkerBatch& operator=(const WorkerBatch&) = delete;

  // Takes the items no one has taken, waits for those under way, then rethrows the first
  // exception an item threw (every item has run). Later calls return at once.
  void Join();

  // The pool's bookkeeping of a batch; its fields are the pool's.
  struct State {
    size_t count = 0;
    size_t helpers = 0;
    Item run = nullptr;
    void* context = nullptr;
    std::atomic<size_t> next{0};  // the next item to take
    // Under the pool's lock:
    size_t inside = 0;        // workers taking items
    size_t joinedBy = 0;      // workers that have joined it
    bool queued = false;      // workers may still join it
    State* before = nullptr;  // the pool's queue of batches workers may join
    State* after = nullptr;
    std::exception_ptr failure;
  };

 private:
  WorkerPoolUse use_;
  State state_;
  bool joined_ = false;
};

}  // namespace os
