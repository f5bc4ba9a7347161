#pragma once
// What every plugin does alike: reading arguments with the shell's wording, answering JSON,
// refusing unknown commands.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/plugin.h"

namespace pacewise::shell {

// The start of the standard-error line for a plugin job on a SerialWorker that throws.
inline constexpr const char* kPluginJobFailure = "[shell] plugin job failed";

// Texts that are not UTF-8 become U+FFFD rather than failing the answer.
inline void resolve_json(const CommandReply& reply, const nlohmann::json& value) {
  reply.resolve(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

inline void reject_unknown_command(const PluginCall& call, const char* plugin) {
  call.reply.reject(std::string("command ") + plugin + "|" + call.command + " not found");
}

// The argument `key`, or nullptr after rejecting the call when it is missing or null.
const nlohmann::json* required_argument(const PluginCall& call, const std::string& key);
// Rejects the call with the shell's text when the argument has the wrong type.
void reject_argument_type(const PluginCall& call, const std::string& key, const char* expected,
                          const nlohmann::json& found);

std::optional<std::string> text_argument(const PluginCall& call, const std::string& key);
// A resource id handed out by a plugin earlier: a non-negative integer.
std::optional<std::uint64_t> id_argument(const PluginCall& call, const std::string& key);

}  // namespace pacewise::shell
