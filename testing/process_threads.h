#pragma once
// The threads of the test's own process, for tests that check no thread outlives its work.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

inline size_t ThreadsOfThisProcess() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A joined thread may stay listed for a moment after its join returns.
inline size_t ThreadsOnceSettled(size_t expected) {
  size_t now = ThreadsOfThisProcess();
  for (int i = 0; i < 200 && now != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now = ThreadsOfThisProcess();
  }
  return now;
}
