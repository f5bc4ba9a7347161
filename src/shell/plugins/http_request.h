#pragma once
// Reads the page's `clientConfig` into a request the http client can send.
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "shell/plugins/http_client.h"

namespace pacewise::shell::http {

// The request, or the text to reject the call with.
std::variant<Request, std::string> parse_client_config(const nlohmann::json& config);

}  // namespace pacewise::shell::http
