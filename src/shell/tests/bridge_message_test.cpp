/*
 * Checks that parse_bridge_message turns away texts that are too large, too deep or malformed,
 * each with its own refusal text. The helper outcome folds both results into one string, so a
 * table can compare them.
 */
#include "shell/bridge_message.h"

#include <gtest/gtest.h>

#include <string>

namespace pacewise::shell {
namespace {

// The outer object and "args" are two levels already, so nested(64) adds 62 brackets. A depth
// below 2 would wrap to a huge count in the cast.
std::string nested(int depth, const std::string& inner = "1") {
  return R"({"cmd":"x","args":{"a":)" + std::string(static_cast<std::size_t>(depth - 2), '[') + inner +
         std::string(static_cast<std::size_t>(depth - 2), ']') + "}}";
}

std::string outcome(const std::string& text, const BridgeMessageBounds& bounds = {}) {
  auto parsed = parse_bridge_message(text, bounds);
  if (auto* refusal = std::get_if<std::string>(&parsed)) return *refusal;
  return "cmd " + std::get<BridgeMessage>(parsed).cmd;
}

TEST(BridgeMessage, RefusesWhatIsOverItsBoundsBeforeParsingIt) {
  const std::string too_deep = "invalid bridge message: nested deeper than 64 levels";
  BridgeMessageBounds small;
  // The message with empty args is 21 bytes and passes; the refusal quotes max_bytes_text, not the
  // number.
  small.max_bytes = 40;
  small.max_bytes_text = "40 B";
  const struct {
    std::string text;
    BridgeMessageBounds bounds;
    std::string expected;
  } cases[] = {
      {nested(64), {}, "cmd x"},
      {nested(65), {}, too_deep},
      {nested(100000), {}, too_deep},
      // Brackets inside texts, escaped quotes among them, do not nest.
      {nested(64, R"("[[[\"[[{{")"), {}, "cmd x"},
      {R"({"cmd":"x","args":{"a":")" + std::string(100, '[') + R"("}})", {}, "cmd x"},
      {R"({"cmd":"x","args":{}})", small, "cmd x"},
      {R"({"cmd":"x","args":{"data":"AAAAAAAAAAAAAAAAAAA"}})", small,
       "invalid bridge message: larger than 40 B"},
      {R"({"cmd":"x","args":{"a":[[[]]]})", {}, kInvalidBridgeMessageText},
      {R"({"cmd":3})", {}, kInvalidBridgeMessageText},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text, c.bounds), c.expected) << c.text.substr(0, 80);
  // With true as the last argument the depth is not judged, so even this text passes under the
  // default size bound.
  EXPECT_EQ(bridge_message_bound_refusal(nested(100000), {}, true), std::nullopt) << "the size alone";
}

}  // namespace
}  // namespace pacewise::shell
