#include "common/async_runtime.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pacewise {

namespace {

// A queue served by a set of threads; `max_threads` above `min_threads` start on demand.
class ThreadPool {
 public:
  ThreadPool(std::size_t min_threads, std::size_t max_threads)
      : max_threads_(max_threads < min_threads ? min_threads : max_threads) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < min_threads; ++i) start_thread_locked();
  }
  ~ThreadPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void post(AsyncRuntime::Job job) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
      if (idle_ == 0 && threads_.size() < max_threads_) start_thread_locked();
    }
    wake_.notify_one();
  }

 private:
  void start_thread_locked() {
    threads_.emplace_back([this] { run(); });
  }
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;  // stopping
      auto job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        job();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[runtime] task failed: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "[runtime] task failed\n");
      }
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<AsyncRuntime::Job> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  bool stopping_ = false;
};

}  // namespace

struct AsyncRuntime::State {
  ThreadPool workers;
  ThreadPool blocking;
  State(std::size_t w, std::size_t b) : workers(w, w), blocking(0, b) {}
};

AsyncRuntime& AsyncRuntime::instance() {
  // Never destroyed: tasks may still run while the process exits.
  static AsyncRuntime* runtime = [] {
    unsigned cores = std::thread::hardware_concurrency();
    return new AsyncRuntime(cores ? cores : 2, 512);
  }();
  return *runtime;
}

AsyncRuntime::AsyncRuntime(std::size_t workers, std::size_t max_blocking)
    : state_(new State(workers, max_blocking)) {}

AsyncRuntime::~AsyncRuntime() {
  delete state_;
}

void AsyncRuntime::spawn(Job job) {
  state_->workers.post(std::move(job));
}

void AsyncRuntime::spawn_blocking(Job job, std::function<void(const char*)> on_done) {
  state_->blocking.post([job = std::move(job), on_done = std::move(on_done)] {
    try {
      job();
    } catch (const std::exception& e) {
      on_done(e.what());
      return;
    } catch (...) {
      on_done("task panicked");
      return;
    }
    on_done(nullptr);
  });
}

}  // namespace pacewise
