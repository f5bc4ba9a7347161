#include "shell/bridge_message.h"

namespace pacewise::shell {

std::optional<BridgeMessage> parse_bridge_message(std::string_view json_text) {
  nlohmann::json message = nlohmann::json::parse(json_text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
  BridgeMessage parsed;
  parsed.cmd = cmd->get<std::string>();
  if (auto it = message.find("args"); it != message.end() && !it->is_null()) parsed.args = std::move(*it);
  return parsed;
}

}  // namespace pacewise::shell
