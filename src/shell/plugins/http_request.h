#pragma once
// Reads the page's `clientConfig` into a request the http client can send, and the arguments
// of every http command.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "shell/plugin.h"
#include "shell/plugins/http_client.h"

namespace pacewise::shell::http {

// The request, or the text to reject the call with.
std::variant<Request, std::string> parse_client_config(const nlohmann::json& config);

// What an http command's arguments name: the request of `fetch`, the id of the others.
struct CallArguments {
  std::optional<Request> request;
  std::uint64_t rid = 0;
};

// The arguments of the call's command, or nullopt once the call is rejected (an unknown
// command, a missing or ill-typed argument, a malformed `clientConfig`).
std::optional<CallArguments> read_call_arguments(const PluginCall& call);

}  // namespace pacewise::shell::http
