/*
 * Runs posted jobs on threads that share one queue. mutex_ guards the queue, the thread list,
 * idle_ and stopping_, and is released while a job runs, so a job may itself post. post adds a job
 * and starts a thread if none is idle and the limit allows it; run takes jobs from the front until
 * stopping_ is set and the queue is empty.
 */
#include "common/thread_pool.h"

#include <cstdio>
#include <exception>

namespace pacewise {

ThreadPool::ThreadPool(std::size_t min_threads, std::size_t max_threads, std::string failure_line)
    : max_threads_(max_threads < min_threads ? min_threads : max_threads),
      failure_line_(std::move(failure_line)) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < min_threads; ++i) start_thread_locked();
}

ThreadPool::~ThreadPool() {
  stop();
}

void ThreadPool::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Taking the threads out lets the joins run without mutex_, which the workers need to finish,
    // and leaves a second call nothing to join.
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& t : threads) t.join();
}

void ThreadPool::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;  // dropped: no thread may be left to run it
    queue_.push_back(std::move(job));
    if (idle_ == 0 && threads_.size() < max_threads_) start_thread_locked();
  }
  wake_.notify_one();
}

void ThreadPool::start_thread_locked() {
  threads_.emplace_back([this] { run(); });
}

void ThreadPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    // Tests the queue, not stopping_, so jobs still queued at a stop are run first.
    if (queue_.empty()) return;  // stopping
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", failure_line_.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "%s\n", failure_line_.c_str());
    }
    job = nullptr;  // what the job holds goes before the next wait
    lock.lock();
  }
}

}  // namespace pacewise
