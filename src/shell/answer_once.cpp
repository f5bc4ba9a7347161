/*
 * Both callbacks of the reply share one OnceState, whose atomic flag lets the first claim through
 * and turns later ones into no-ops. When the last copy of the callbacks goes, the state's
 * destructor makes the same claim and, if it wins, rejects.
 */
#include "shell/answer_once.h"

#include <atomic>
#include <memory>
#include <utility>

namespace pacewise::shell {

namespace {

struct OnceState {
  CommandReply inner;
  std::string unanswered_text;
  std::atomic<bool> answered{false};

  // exchange answers the earlier value, so just one caller sees false.
  bool claim() { return !answered.exchange(true, std::memory_order_acq_rel); }
  ~OnceState() {
    if (claim() && inner.reject) inner.reject(std::move(unanswered_text));
  }
};

}  // namespace

CommandReply answer_once(CommandReply inner, std::string unanswered_text) {
  auto state = std::make_shared<OnceState>();
  state->inner = std::move(inner);
  state->unanswered_text = std::move(unanswered_text);
  CommandReply reply;
  reply.resolve = [state](std::string json_text) {
    if (state->claim()) state->inner.resolve(std::move(json_text));
  };
  reply.reject = [state](std::string error_text) {
    if (state->claim()) state->inner.reject(std::move(error_text));
  };
  return reply;
}

}  // namespace pacewise::shell
