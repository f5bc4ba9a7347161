#pragma once
// One message the page posts to the command bridge: {cmd: text, args: object}, as JSON text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace pacewise::shell {

inline constexpr const char* kInvalidBridgeMessageText =
    "invalid bridge message: expected {cmd: text, args: object}";

// Bounds of one message, above what the page sends: its deepest message nests five levels, its
// largest carries an upload body (a file of up to 64 MiB read through the fs plugin) as Base64.
// Whatever is refused is refused before it is parsed. The page's bindings hold the same bounds
// (client/bridge.ts), and the depth is refused in the page before WebKit serialises a message:
// one nested some thousands of levels deep takes the web process down there.
struct BridgeMessageBounds {
  std::size_t max_bytes = std::size_t(96) << 20;
  const char* max_bytes_text = "96 MiB";
  int max_depth = 64;
};

struct BridgeMessage {
  std::string cmd;
  nlohmann::json args = nlohmann::json::object();  // a missing or null `args` reads as {}
};

// The refusal of a message nested deeper than the bounds allow.
std::string bridge_message_depth_refusal(const BridgeMessageBounds& bounds = {});

// The refusal of a message text over the bounds ("invalid bridge message: ..."), or nullopt.
// The size alone is checked when `size_only`: it costs nothing, so the main thread can ask it.
std::optional<std::string> bridge_message_bound_refusal(std::string_view json_text,
                                                        const BridgeMessageBounds& bounds = {},
                                                        bool size_only = false);

// The message, or the text to reject the call with: one of the bounds' refusals, or
// kInvalidBridgeMessageText when the text is not JSON or not an object with a text `cmd`.
std::variant<BridgeMessage, std::string> parse_bridge_message(std::string_view json_text,
                                                              const BridgeMessageBounds& bounds = {});

}  // namespace pacewise::shell
