#pragma once
// One message the page posts to the command bridge: {cmd: text, args: object}, as JSON text.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pacewise::shell {

inline constexpr const char* kInvalidBridgeMessageText =
    "invalid bridge message: expected {cmd: text, args: object}";

struct BridgeMessage {
  std::string cmd;
  nlohmann::json args = nlohmann::json::object();  // a missing or null `args` reads as {}
};

// nullopt when the text is not JSON or not an object with a text `cmd`.
std::optional<BridgeMessage> parse_bridge_message(std::string_view json_text);

}  // namespace pacewise::shell
