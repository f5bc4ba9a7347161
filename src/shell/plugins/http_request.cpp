/*
 * Turns the JSON arguments of a page call into checked C++ values before any transfer starts.
 * read_call_arguments picks the branch by command: a fetch has its clientConfig parsed into a
 * Request, and the other known commands need only an id. Parsing stops at the first problem and
 * hands back its text, which becomes the rejection the page sees. Nothing here keeps state or
 * touches the network.
 */
#include "shell/plugins/http_request.h"

#include <algorithm>
#include <utility>

#include "shell/plugins/base64.h"
#include "shell/plugins/plugin_support.h"

namespace pacewise::shell::http {

namespace {

// RFC 9110 token characters: what a method or a header name may consist of.
bool is_token(const std::string& s) {
  // Without this an empty name would pass, as the loop would find nothing wrong.
  if (s.empty()) return false;
  for (unsigned char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A value may not smuggle in a further header line or end the head early.
bool is_header_value(const std::string& s) {
  // NUL counts as well because libcurl takes header lines as C strings, which end there. Other
  // bytes pass, including tabs and non-ASCII text.
  for (unsigned char c : s)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

std::string invalid(const std::string& what) {
  return "invalid http request: " + what;
}

}  // namespace

// Answers the request or the text of the first problem. Keys it does not know are ignored;
// heldBody and onProgress are read later by the plugin.
std::variant<Request, std::string> parse_client_config(const nlohmann::json& config) {
  if (!config.is_object()) return invalid("clientConfig must be an object");
  Request request;

  if (auto it = config.find("method"); it != config.end() && !it->is_null()) {
    if (!it->is_string()) return invalid("method must be a string");
    request.method = it->get<std::string>();
    // Only ASCII letters change, so patch becomes PATCH. The error below quotes the spelling the
    // page sent.
    for (auto& c : request.method)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!is_token(request.method))
      return invalid("method " + it->get<std::string>() + " is not a valid method");
  }

  auto url = config.find("url");
  // Only the type is checked here; the plugin's fetch parses the URL and checks its scheme and
  // scope.
  if (url == config.end() || !url->is_string()) return invalid("url must be a string");
  request.url = url->get<std::string>();

  if (auto it = config.find("headers"); it != config.end() && !it->is_null()) {
    if (!it->is_array()) return invalid("headers must be a list of [name, value] pairs");
    for (const auto& pair : *it) {
      // The order matters: indexing a const JSON array past its end is undefined, so the size is
      // tested before the elements.
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        return invalid("headers must be a list of [name, value] pairs");
      std::string name = pair[0].get<std::string>();
      std::string value = pair[1].get<std::string>();
      // dump quotes and escapes the name, so a line break in it shows as \n in the message.
      if (!is_token(name)) return invalid("header name " + nlohmann::json(name).dump() + " is not valid");
      if (!is_header_value(value)) return invalid("header " + name + " has a line break or NUL in its value");
      // Order and repeated names are kept.
      request.headers.emplace_back(std::move(name), std::move(value));
    }
  }

  if (auto it = config.find("data"); it != config.end() && !it->is_null()) {
    if (!it->is_string()) return invalid("data must be Base64 text or null");
    auto bytes = base64_decode(it->get<std::string>());
    if (!bytes) return invalid("data is not valid Base64");
    request.body = std::move(*bytes);
  }

  // Both timeouts follow the same rules, so each key is paired with the field it fills.
  for (auto [key, target] : {std::pair{"connectTimeout", &request.connect_timeout_ms},
                             std::pair{"replyTimeout", &request.reply_timeout_ms}}) {
    auto it = config.find(key);
    if (it == config.end() || it->is_null()) continue;
    // Fractions are cut off, so 1500.9 gives 1500, and 1e300 is clamped to 31536000000. A missing
    // or null value leaves the field unset, which differs from 0.
    if (!it->is_number() || it->get<double>() < 0)
      return invalid(std::string(key) + " must be a number of milliseconds");
    // Clamped before the conversion: a double past long's range (1e300) would be undefined.
    // A year of milliseconds is as good as no limit.
    constexpr double kLongestTimeoutMs = 365.0 * 24 * 3600 * 1000;
    *target = static_cast<long>(std::min(it->get<double>(), kLongestTimeoutMs));
  }
  return request;
}

// Fills request for fetch and rid for the others, so the caller must read only the field that
// matches the command.
std::optional<CallArguments> read_call_arguments(const PluginCall& call) {
  CallArguments arguments;
  if (call.command == "fetch") {
    const nlohmann::json* config = required_argument(call, "clientConfig");
    if (!config) return std::nullopt;
    auto parsed = parse_client_config(*config);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
      call.reply.reject(*problem);
      return std::nullopt;
    }
    arguments.request = std::move(std::get<Request>(parsed));
    return arguments;
  }
  if (call.command == "fetch_send" || call.command == "fetch_read_body" || call.command == "fetch_cancel" ||
      call.command == "fetch_cancel_body") {
    // For fetch_send and fetch_cancel this is a request id; for the two body commands it is a body
    // id.
    auto rid = id_argument(call, "rid");
    if (!rid) return std::nullopt;
    arguments.rid = *rid;
    return arguments;
  }
  reject_unknown_command(call, "http");
  return std::nullopt;
}

}  // namespace pacewise::shell::http
