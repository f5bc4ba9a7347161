#pragma once
// A queue of jobs served by a set of threads. Threads above `min_threads` start on demand, up
// to `max_threads`. A job that throws, whatever it throws, is logged and dropped: the thread
// goes on with the next job. `stop` (and the destructor) finishes the jobs already posted, then
// ends the threads; a job posted once stopping has begun is dropped unrun.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pacewise {

class ThreadPool {
 public:
  using Job = std::function<void()>;

  // `failure_line` starts the standard-error line written for a job that throws.
  ThreadPool(std::size_t min_threads, std::size_t max_threads,
             std::string failure_line = "[runtime] task failed");
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(Job job);
  // Runs the jobs already posted to their end and joins the threads. Safe to call twice.
  void stop();

 private:
  void start_thread_locked();
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  std::string failure_line_;
  bool stopping_ = false;
};

// One thread that runs jobs in the order they were posted.
class SerialWorker {
 public:
  explicit SerialWorker(std::string failure_line = "[runtime] task failed")
      : pool_(1, 1, std::move(failure_line)) {}
  void post(ThreadPool::Job job) { pool_.post(std::move(job)); }
  void stop() { pool_.stop(); }

 private:
  ThreadPool pool_;
};

}  // namespace pacewise
