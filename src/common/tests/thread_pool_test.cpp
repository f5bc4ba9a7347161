/*
 * Exercises the order, failure handling and growth of the job threads. The tests share state with
 * their jobs through captured references, declared outside the block that holds the worker or
 * pool. Leaving that block joins the threads, so the assertions after it read the results without
 * a lock.
 */
#include "common/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pacewise {
namespace {

TEST(SerialWorker, RunsJobsOneAtATimeInTheOrderPostedOnOneThread) {
  std::vector<int> order;
  std::set<std::thread::id> threads;
  {
    SerialWorker worker;
    for (int i = 0; i < 50; ++i)
      worker.post([&, i] {
        order.push_back(i);  // unguarded: a second thread would race here under TSan/ASan
        threads.insert(std::this_thread::get_id());
      });
  }  // finishes what was posted
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(SerialWorker, AJobThatThrowsAnythingIsLoggedAndTheNextJobsStillRun) {
  testing::internal::CaptureStderr();
  std::promise<void> last_ran;
  {
    SerialWorker worker("[test] job failed");
    worker.post([] { throw std::runtime_error("disk gone"); });
    worker.post([] { throw 42; });  // not a std::exception: once ended the program
    worker.post([] { throw std::string("text"); });
    worker.post([&] { last_ran.set_value(); });
    // The fourth job runs after the three that throw, so this wait ends once their lines are
    // written.
    last_ran.get_future().get();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[test] job failed: disk gone\n[test] job failed\n[test] job failed\n");
}

TEST(ThreadPool, GrowsOnDemandUpToItsLimit) {
  constexpr int kJobs = 6;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> waiting{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  {
    ThreadPool pool(0, 3);
    for (int i = 0; i < kJobs; ++i)
      pool.post([&] {
        {
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        ++waiting;
        // Jobs are held here so that no thread turns idle while the rest are posted: three threads
        // take three jobs and the other three stay queued.
        released.wait();
      });
    while (waiting.load() < 3) std::this_thread::yield();
    // Has to come before the block ends: the pool's destructor joins threads that wait for this.
    release.set_value();
  }
  EXPECT_EQ(threads.size(), 3u);
}

}  // namespace
}  // namespace pacewise
