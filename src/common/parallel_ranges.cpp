#include "common/parallel_ranges.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace pacewise {

namespace {

// One call's ranges, claimed one at a time by whichever thread comes first.
struct Batch {
  const std::function<void(std::size_t)>* range;  // valid until every range has ended
  std::size_t ranges;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t done = 0;
  std::exception_ptr failure;

  // Runs ranges until none is left to claim.
  void take_part() {
    for (std::size_t r; (r = next.fetch_add(1)) < ranges;) {
      std::exception_ptr thrown;
      try {
        (*range)(r);
      } catch (...) {
        thrown = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      if (thrown && !failure) failure = thrown;
      if (++done == ranges) ended.notify_all();
    }
  }
};

class RangeWorkers {
 public:
  RangeWorkers() {
    const std::size_t count = parallel_cores() - 1;
    threads_.reserve(count);
    try {
      for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { serve(); });
    } catch (...) {
      // Fewer workers: the callers run more of their ranges themselves.
    }
  }
  ~RangeWorkers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
  }
  RangeWorkers(const RangeWorkers&) = delete;
  RangeWorkers& operator=(const RangeWorkers&) = delete;

  // Up to `helpers` workers join the batch; a worker that comes to it late finds it done.
  void offer(const std::shared_ptr<Batch>& batch, std::size_t helpers) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (std::size_t i = 0; i < std::min(helpers, threads_.size()); ++i) offers_.push_back(batch);
    }
    wake_.notify_all();
  }

 private:
  void serve() {
    for (;;) {
      std::shared_ptr<Batch> batch;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !offers_.empty(); });
        if (offers_.empty()) return;
        batch = std::move(offers_.front());
        offers_.pop_front();
      }
      batch->take_part();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Batch>> offers_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace

std::size_t parallel_cores() {
  static const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  return cores;
}

void run_ranges(std::size_t ranges, const std::function<void(std::size_t)>& range) {
  static RangeWorkers workers;
  auto batch = std::make_shared<Batch>();
  batch->range = &range;
  batch->ranges = ranges;
  workers.offer(batch, ranges - 1);
  batch->take_part();
  std::unique_lock<std::mutex> lock(batch->mutex);
  batch->ended.wait(lock, [&] { return batch->done == batch->ranges; });
  if (batch->failure) std::rethrow_exception(batch->failure);
}

}  // namespace pacewise
