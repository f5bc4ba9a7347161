#pragma once
// One thread that runs jobs in the order they were posted, so a plugin's blocking work never
// runs on the main thread and calls of the page take effect in the order it made them.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pacewise::shell {

class SerialWorker {
 public:
  SerialWorker();
  // Finishes the jobs already posted, then stops.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pacewise::shell
