/*
 * Reads arguments for the plugins and rejects the call itself when one is unusable. The typed
 * readers build on required_argument, so after an empty result the caller just returns and must
 * not answer again.
 */
#include "shell/plugins/plugin_support.h"

namespace pacewise::shell {

const nlohmann::json* required_argument(const PluginCall& call, const std::string& key) {
  if (call.args.is_object()) {
    auto it = call.args.find(key);
    // Points into call.args, so it is valid only as long as the call's arguments are.
    if (it != call.args.end() && !it->is_null()) return &*it;
  }
  call.reply.reject(missing_argument_text(call.command, key));
  return nullptr;
}

void reject_argument_type(const PluginCall& call, const std::string& key, const char* expected,
                          const nlohmann::json& found) {
  call.reply.reject(wrong_argument_type_text(call.command, key, expected, found));
}

std::optional<std::string> text_argument(const PluginCall& call, const std::string& key) {
  const nlohmann::json* value = required_argument(call, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    reject_argument_type(call, key, "a string", *value);
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::uint64_t> id_argument(const PluginCall& call, const std::string& key) {
  const nlohmann::json* value = required_argument(call, key);
  if (!value) return std::nullopt;
  // Accepts a signed integer too if it is not negative: 7 passes in either storage, while -1 and
  // 3.0 are refused.
  if (!value->is_number_unsigned() && !(value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
    reject_argument_type(call, key, "a resource id (a non-negative integer)", *value);
    return std::nullopt;
  }
  return value->get<std::uint64_t>();
}

}  // namespace pacewise::shell
