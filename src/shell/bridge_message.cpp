/*
 * Turns the text of a page message into a command with arguments, or into the text of a refusal.
 * Size is checked first, then nesting in a single scan, and only then does the JSON parser build
 * values. A caller may ask for the size check alone beforehand, since parsing repeats both checks.
 */
#include "shell/bridge_message.h"

namespace pacewise::shell {

namespace {

// Whether the brackets of a JSON text nest deeper than `limit`, in one pass and without
// building anything: brackets inside strings do not count.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      // A backslash shields exactly one character, so an escaped quote does not end the string and
      // brackets after it stay uncounted.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // The limit itself is allowed: with 64, the 65th open bracket is refused.
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::string bridge_message_depth_refusal(const BridgeMessageBounds& bounds) {
  return "invalid bridge message: nested deeper than " + std::to_string(bounds.max_depth) + " levels";
}

std::optional<std::string> bridge_message_bound_refusal(std::string_view json_text,
                                                        const BridgeMessageBounds& bounds, bool size_only) {
  if (json_text.size() > bounds.max_bytes)
    return std::string("invalid bridge message: larger than ") + bounds.max_bytes_text;
  if (!size_only && nests_deeper_than(json_text, bounds.max_depth))
    return bridge_message_depth_refusal(bounds);
  return std::nullopt;
}

std::variant<BridgeMessage, std::string> parse_bridge_message(std::string_view json_text,
                                                              const BridgeMessageBounds& bounds) {
  if (auto refusal = bridge_message_bound_refusal(json_text, bounds)) return *refusal;
  // With exceptions off, broken JSON yields a discarded value, which is not an object and so fails
  // the next test.
  nlohmann::json message = nlohmann::json::parse(json_text, nullptr, false);
  if (!message.is_object()) return kInvalidBridgeMessageText;
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return kInvalidBridgeMessageText;
  BridgeMessage parsed;
  parsed.cmd = cmd->get<std::string>();
  // Moved rather than copied, because the arguments can hold a large upload body.
  if (auto it = message.find("args"); it != message.end() && !it->is_null()) parsed.args = std::move(*it);
  return parsed;
}

}  // namespace pacewise::shell
