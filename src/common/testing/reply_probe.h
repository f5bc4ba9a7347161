/*
 * Lets a test block until a command has answered: both callbacks of reply() end in set(), which
 * stores the answer under the mutex and wakes wait().
 */
#pragma once
// Collects the one answer of a command call, from whichever thread gives it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "common/command_call.h"

namespace pacewise::testing {

class ReplyProbe {
 public:
  // Both callbacks capture a bare pointer to this probe, so it must outlive every copy of the
  // reply.
  CommandReply reply() {
    return {[this](std::string v) { set(true, std::move(v)); },
            [this](std::string e) { set(false, std::move(e)); }};
  }
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, limit, [this] { return count_ > 0; });
  }
  int count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool resolved() const {
    std::lock_guard lock(mutex_);
    return resolved_;
  }
  std::string text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  void set(bool resolved, std::string text) {
    {
      std::lock_guard lock(mutex_);
      // Later answers only raise the count: the first stays readable, and count() shows a test
      // that a second one came.
      if (count_++ == 0) {
        resolved_ = resolved;
        text_ = std::move(text);
      }
    }
    done_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable done_;
  int count_ = 0;
  bool resolved_ = false;
  std::string text_;
};

}  // namespace pacewise::testing
