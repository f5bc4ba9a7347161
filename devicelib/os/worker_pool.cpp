#include "os/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace os {

namespace {

using State = WorkerBatch::State;

struct Pool {
  // A host that unloads the library in the middle of a use still finds no thread of it left.
  ~Pool() {
    {
      const std::lock_guard lock(mutex);
      ++generation;
    }
    wake.notify_all();
    for (auto& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  }

  std::mutex mutex;
  std::condition_variable wake;      // for the workers: a batch queued, or their end
  std::condition_variable finished;  // for the joiners: a worker left a batch
  size_t uses = 0;
  uint64_t generation = 0;  // workers of an earlier one end
  bool started = false;     // the workers of this generation were started
  std::vector<std::thread> threads;
  State* first = nullptr;  // batches workers may join, oldest first
  State* last = nullptr;
};

// Empty from the library's load: no thread runs before a batch asks for one.
Pool pool;

// Under the pool's lock.
void Unqueue(State& batch) {
  if (!batch.queued) return;
  (batch.before ? batch.before->after : pool.first) = batch.after;
  (batch.after ? batch.after->before : pool.last) = batch.before;
  batch.before = batch.after = nullptr;
  batch.queued = false;
}

void Queue(State& batch) {
  batch.before = pool.last;
  batch.after = nullptr;
  (pool.last ? pool.last->after : pool.first) = &batch;
  pool.last = &batch;
  batch.queued = true;
}

// Takes items until none is left; every item runs, whatever an earlier one threw.
void TakeItems(State& batch) {
  for (size_t i; (i = batch.next.fetch_add(1)) < batch.count;) {
    try {
      batch.run(batch.context, i);
    } catch (...) {
      const std::lock_guard lock(pool.mutex);
      if (!batch.failure) batch.failure = std::current_exception();
    }
  }
}

void Work(uint64_t generation) {
  std::unique_lock lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [&] { return pool.generation != generation || pool.first != nullptr; });
    if (pool.generation != generation) return;
    State& batch = *pool.first;
    ++batch.inside;
    if (++batch.joinedBy >= batch.helpers) Unqueue(batch);
    lock.unlock();
    TakeItems(batch);
    lock.lock();
    // Nothing is left to take: no one else need join it.
    Unqueue(batch);
    if (--batch.inside == 0) pool.finished.notify_all();
  }
}

// Under the pool's lock: the workers of this use, started once.
void StartWorkers() {
  if (pool.started) return;
  pool.started = true;
  const size_t count = WorkerCount();
  try {
    pool.threads.reserve(count);
    for (size_t t = 0; t < count; ++t) pool.threads.emplace_back(Work, pool.generation);
  } catch (...) {
    // Fewer workers than cores: the ones there, and the joiners, take every item.
  }
}

}  // namespace

WorkerPoolUse::WorkerPoolUse() {
  const std::lock_guard lock(pool.mutex);
  ++pool.uses;
}

WorkerPoolUse::~WorkerPoolUse() {
  if (!held_) return;
  std::vector<std::thread> ending;
  {
    const std::lock_guard lock(pool.mutex);
    if (--pool.uses > 0) return;
    ++pool.generation;
    pool.started = false;
    ending.swap(pool.threads);
  }
  pool.wake.notify_all();
  for (auto& thread : ending) {
    // A worker never holds the last use; were it to, it could not join itself.
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();
    else
      thread.join();
  }
}

WorkerPoolUse::WorkerPoolUse(WorkerPoolUse&& other) noexcept : held_(std::exchange(other.held_, false)) {}

WorkerPoolUse& WorkerPoolUse::operator=(WorkerPoolUse&& other) noexcept {
  if (this != &other) {
    WorkerPoolUse released(std::move(*this));
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

size_t WorkerCount() {
  return std::max(1u, std::thread::hardware_concurrency()) - 1;
}

WorkerBatch::WorkerBatch(size_t count, size_t helpers, Item run, void* context) {
  state_.count = count;
  state_.helpers = std::min(helpers, count);
  state_.run = run;
  state_.context = context;
  if (state_.helpers == 0) return;
  size_t workers = 0;
  {
    const std::lock_guard lock(pool.mutex);
    StartWorkers();
    workers = pool.threads.size();
    if (workers == 0) return;
    Queue(state_);
  }
  if (state_.helpers >= workers) {
    pool.wake.notify_all();
  } else {
    for (size_t h = 0; h < state_.helpers; ++h) pool.wake.notify_one();
  }
}

WorkerBatch::~WorkerBatch() {
  try {
    Join();
  } catch (...) {
    // The caller has not asked what failed.
  }
}

void WorkerBatch::Join() {
  if (joined_) return;
  joined_ = true;
  TakeItems(state_);
  std::unique_lock lock(pool.mutex);
  Unqueue(state_);
  pool.finished.wait(lock, [this] { return state_.inside == 0; });
  if (state_.failure) std::rethrow_exception(std::exchange(state_.failure, nullptr));
}

}  // namespace os
