/*
 * Tests the runtime's two kinds of work: tasks on a fixed set of workers, and blocking jobs whose
 * callback gets null or a failure text. Promises carry the results back to the test thread, mostly
 * with a 60 second limit so that a stuck runtime fails the test instead of hanging it. The last
 * test checks the order of shutdown, with one task held open while stop() runs on another thread.
 */
#include "common/async_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pacewise {
namespace {

TEST(AsyncRuntime, TasksRunOnWorkersOffTheCallingThread) {
  AsyncRuntime runtime(2, 4);
  std::promise<std::thread::id> ran_on;
  runtime.spawn([&] { ran_on.set_value(std::this_thread::get_id()); });
  // Taking the future after the spawn is fine: the promise keeps the value if the task has already
  // run.
  auto future = ran_on.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(future.get(), std::this_thread::get_id());
}

TEST(AsyncRuntime, BlockingWorkDoesNotHoldTheWorkers) {
  // One worker: while it waits for blocking work, another task must still get through only if
  // the waiting happens on the blocking pool.
  AsyncRuntime runtime(1, 4);
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  std::promise<void> blocking_started, task_ran, blocking_done;
  runtime.spawn_blocking(
      [&] {
        blocking_started.set_value();
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
      },
      [&](const char* failure) {
        EXPECT_EQ(failure, nullptr);
        blocking_done.set_value();
      });
  // The blocking job must be running before the task is spawned; otherwise the task could get
  // through first and prove nothing.
  blocking_started.get_future().wait();
  runtime.spawn([&] { task_ran.set_value(); });
  EXPECT_EQ(task_ran.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  {
    // The flag changes under the mutex, so the job cannot miss the wake-up between testing it and
    // going to sleep.
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  EXPECT_EQ(blocking_done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(AsyncRuntime, AbnormalEndsAreReportedAndTheRuntimeGoesOn) {
  AsyncRuntime runtime(1, 2);
  std::promise<std::string> failure;
  runtime.spawn_blocking([] { throw std::runtime_error("broken file"); },
                         [&](const char* text) { failure.set_value(text ? text : ""); });
  EXPECT_EQ(failure.get_future().get(), "broken file");

  std::promise<void> after;
  // This exception has no callback to go to; the task after it, on the same single worker, shows
  // that the worker survived.
  runtime.spawn([] { throw std::logic_error("task bug"); });
  runtime.spawn([&] { after.set_value(); });
  EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(AsyncRuntime, ManyBlockingJobsAllFinish) {
  AsyncRuntime runtime(2, 8);
  std::atomic<int> done{0};
  std::promise<void> all;
  constexpr int kJobs = 50;
  for (int i = 0; i < kJobs; ++i) {
    runtime.spawn_blocking([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                           [&](const char*) {
                             // The atomic increment gives each callback its own number, so only
                             // the 50th sets the promise; setting it twice would throw.
                             if (++done == kJobs) all.set_value();
                           });
  }
  EXPECT_EQ(all.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(AsyncRuntime, StopLetsWhatWasSpawnedEndThenDropsNewTasks) {
  AsyncRuntime runtime(1, 2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> blocking_done{false};
  // A task that hands blocking work on, as an import does, and is still running when stop begins.
  runtime.spawn([&] {
    released.wait();
    runtime.spawn_blocking([] {}, [&](const char* failure) { blocking_done = failure == nullptr; });
  });
  std::thread stopper([&] { runtime.stop(); });
  // Once stopping has begun, a new task is dropped at once, unrun, and what it held is released.
  for (;;) {
    // After the move only the task holds the token. The one worker is kept busy by the first task,
    // so an expired watch means that the new task was dropped, not run.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    runtime.spawn([token = std::move(token)] {});
    if (watch.expired()) break;
    std::this_thread::yield();
  }
  // Let go only once new tasks are seen to be dropped, so the first task hands on its blocking
  // work while the runtime is already stopping.
  release.set_value();
  stopper.join();
  EXPECT_TRUE(blocking_done);
}

}  // namespace
}  // namespace pacewise
