// ParallelEach and the library's workers under it: every item once, failures after every item,
// calls inside calls, and no thread left once the last use of the pool ends.
#include "foundation/process/parallel_each.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "os/worker_pool.h"
#include "testing/process_threads.h"

namespace {

std::vector<std::atomic<int>> Counters(size_t n) {
  return std::vector<std::atomic<int>>(n);
}

TEST(ParallelEach, EveryItemRunsOnceAndTheFirstFailureComesAfterAll) {
  struct Case {
    const char* what;
    size_t items;
    size_t maxThreads;
    std::vector<size_t> throwing;
  };
  const Case cases[] = {
      {"no failure", 1000, static_cast<size_t>(-1), {}},
      {"one failure", 1000, static_cast<size_t>(-1), {17}},
      {"failures on many items", 1000, static_cast<size_t>(-1), {0, 1, 500, 999}},
      {"every item fails", 64, static_cast<size_t>(-1), {}},
      {"capped at two threads", 300, 2, {299}},
  };
  for (const Case& c : cases) {
    const bool all = std::string(c.what) == "every item fails";
    std::vector<size_t> items(c.items);
    for (size_t i = 0; i < items.size(); ++i) items[i] = i;
    auto runs = Counters(c.items);
    bool thrown = false;
    try {
      ParallelEach(
          items,
          [&](size_t i) {
            ++runs[i];
            for (size_t t : c.throwing)
              if (t == i) throw std::runtime_error("item " + std::to_string(i));
            if (all) throw std::runtime_error("item " + std::to_string(i));
          },
          c.maxThreads);
    } catch (const std::runtime_error& error) {
      thrown = true;
      const std::string text = error.what();
      EXPECT_EQ(text.rfind("item ", 0), 0u) << c.what;
    }
    EXPECT_EQ(thrown, all || !c.throwing.empty()) << c.what;
    for (size_t i = 0; i < c.items; ++i) ASSERT_EQ(runs[i].load(), 1) << c.what << " item " << i;
  }
}

TEST(ParallelEach, CallsInsideItemsOfOtherCallsComeToAnEnd) {
  // More outer items than workers, so that every worker is inside an outer item while the
  // inner calls wait; two levels down as well.
  const size_t outer = 4 * (os::WorkerCount() + 1);
  std::vector<size_t> items(outer), inner(64), innermost(8);
  std::atomic<size_t> done{0};
  const os::WorkerPoolUse use;
  for (int round = 0; round < 3; ++round) {
    done = 0;
    ParallelEach(items, [&](size_t) {
      ParallelEach(inner, [&](size_t) { ParallelEach(innermost, [&](size_t) { ++done; }); });
    });
    EXPECT_EQ(done.load(), outer * inner.size() * innermost.size()) << "round " << round;
  }
  // A failure deep inside reaches the outermost caller.
  EXPECT_THROW(
      ParallelEach(items,
                   [&](size_t) { ParallelEach(inner, [&](size_t) { throw std::logic_error("inner"); }); }),
      std::logic_error);
}

TEST(WorkerPool, ABatchRunsOnTheWorkersWhileItsMakerGoesOn) {
  if (os::WorkerCount() == 0) GTEST_SKIP() << "one core: no workers";
  // The item waits for the maker, which waits for the item: only a worker can run it.
  std::atomic<bool> started{false}, release{false};
  struct Flags {
    std::atomic<bool>& started;
    std::atomic<bool>& release;
  } flags{started, release};
  os::WorkerBatch batch(
      1, 1,
      [](void* context, size_t) {
        auto& f = *static_cast<Flags*>(context);
        f.started = true;
        while (!f.release) std::this_thread::yield();
      },
      &flags);
  while (!started) std::this_thread::yield();
  release = true;
  batch.Join();
  // Items nobody took by the join are the joiner's: here no worker was asked for.
  std::atomic<int> ran{0};
  os::WorkerBatch alone(
      5, 0, [](void* context, size_t) { ++*static_cast<std::atomic<int>*>(context); }, &ran);
  alone.Join();
  EXPECT_EQ(ran.load(), 5);
}

TEST(WorkerPool, WorkersLastAsLongAsTheirUseAndNoLonger) {
  const size_t before = ThreadsOfThisProcess();
  std::vector<int> items(1000);
  auto slow = [](int&) { std::this_thread::sleep_for(std::chrono::microseconds(50)); };
  // Without a use, a call starts its workers and joins them at its end.
  ParallelEach(items, slow);
  EXPECT_EQ(ThreadsOnceSettled(before), before);
  {
    os::WorkerPoolUse use;
    ParallelEach(items, slow);
    const size_t during = ThreadsOfThisProcess();
    EXPECT_EQ(during, before + os::WorkerCount());
    // A second call and a moved use keep the same workers.
    ParallelEach(items, slow);
    os::WorkerPoolUse moved(std::move(use));
    ParallelEach(items, slow);
    EXPECT_EQ(ThreadsOfThisProcess(), during);
  }
  EXPECT_EQ(ThreadsOnceSettled(before), before);
  // A failure ends the call as cleanly.
  EXPECT_THROW(ParallelEach(items, [](int&) { throw std::runtime_error("no"); }), std::runtime_error);
  EXPECT_EQ(ThreadsOnceSettled(before), before);
}

}  // namespace
