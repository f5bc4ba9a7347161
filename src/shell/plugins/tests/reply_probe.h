/*
 * Turns a plugin's callback-style reply into a value a test can wait for. The reply's two
 * callbacks and the probe share one state: the callbacks settle it under its mutex and wake the
 * waiter, which then copies the outcome out.
 */
#pragma once
// Captures the one answer a plugin gives to a call, from whichever thread it comes.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/plugin.h"

namespace pacewise::shell::testing {

struct Outcome {
  bool resolved = false;
  std::string text;  // JSON text when resolved, the error text when rejected
  // For resolved outcomes: parse throws if an error text is not JSON.
  nlohmann::json value() const { return nlohmann::json::parse(text); }
};

class ReplyProbe {
 public:
  ReplyProbe() : state_(std::make_shared<State>()) {}

  // The callbacks hold the state by shared_ptr, so an answer that comes after a timeout, when the
  // probe is gone, still has somewhere to go.
  CommandReply reply() const {
    auto s = state_;
    return CommandReply{[s](std::string text) { s->settle(true, std::move(text)); },
                        [s](std::string text) { s->settle(false, std::move(text)); }};
  }

  // Answers nullopt on timeout. The predicate also covers an answer given before the wait began.
  std::optional<Outcome> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(state_->mutex);
    state_->cv.wait_for(lock, timeout, [&] { return state_->outcome.has_value(); });
    return state_->outcome;
  }
  bool settled() const {
    std::lock_guard lock(state_->mutex);
    return state_->outcome.has_value();
  }
  int answers() const {
    std::lock_guard lock(state_->mutex);
    return state_->answers;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<Outcome> outcome;
    int answers = 0;
    void settle(bool resolved, std::string text) {
      {
        std::lock_guard lock(mutex);
        ++answers;
        // The first answer stands; later ones only raise the count, so a test can detect a double
        // reply.
        if (!outcome) outcome = Outcome{resolved, std::move(text)};
      }
      cv.notify_all();
    }
  };
  std::shared_ptr<State> state_;
};

// Calls `plugin` and waits for its answer.
inline Outcome call_plugin(Plugin& plugin, const std::string& command, nlohmann::json args,
                           std::vector<Scope> scopes = {}) {
  ReplyProbe probe;
  plugin.handle(PluginCall{command, std::move(args), std::move(scopes), probe.reply()});
  auto outcome = probe.wait();
  // A timeout looks like a rejection with its own text, so tests fail with a readable message
  // instead of hanging.
  return outcome ? *outcome : Outcome{false, "<no answer within the time limit>"};
}

}  // namespace pacewise::shell::testing
