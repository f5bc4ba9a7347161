/*
 * Gathers a response's header lines into a ResponseHead and renders a finished head as JSON text
 * for the page. Lines pile up in head_ across add_line calls until a blank line makes add_line
 * return true; the caller can then look at head() or take() it. A new status line throws away what
 * was gathered before it. response_head_json works apart from the reader, on values passed to it,
 * and falls back on canonical_reason when the reason is empty.
 */
#include "shell/plugins/http_response_head.h"

#include <nlohmann/json.hpp>

#include "common/ascii_text.h"
#include "common/utf8_text.h"

namespace pacewise::shell::http {

bool ResponseHeadReader::add_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

  if (line.starts_with("HTTP/")) {
    // Starting from an empty head keeps the fields and the location flag of an earlier response
    // out of this one.
    head_ = ResponseHead{};
    head_.has_status_line = true;
    const auto code_at = line.find(' ');
    // In "HTTP/1.1 404 Not Found" code_at is 8 and reason_at 12, which leaves "Not Found"; "HTTP/2
    // 200" has no second space, so the reason stays empty. Without the npos test, code_at + 1
    // would wrap to 0 and search from the start.
    const auto reason_at = code_at == std::string_view::npos ? code_at : line.find(' ', code_at + 1);
    if (reason_at != std::string_view::npos)
      head_.reason = std::string(trim_ascii_space(line.substr(reason_at + 1)));
  } else if (line.empty()) {
    // The head stays in head_ after its blank line, until take() or the next status line clears
    // it.
    return true;
  } else if ((line.front() == ' ' || line.front() == '\t') && !head_.headers.empty()) {
    // A folded line continues the value after one space; a blank one adds nothing.
    auto& value = head_.headers.back().second;
    const std::string_view more = trim_ascii_space(line);
    if (!value.empty() && !more.empty()) value += ' ';
    value += more;
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string name(trim_ascii_space(line.substr(0, colon)));
    // Header names match in any letter case. A line without a colon never gets here and is
    // dropped.
    if (equals_ignoring_ascii_case(name, "location")) head_.has_location = true;
    head_.headers.emplace_back(std::move(name), std::string(trim_ascii_space(line.substr(colon + 1))));
  }
  return false;
}

ResponseHead ResponseHeadReader::take() {
  return std::exchange(head_, ResponseHead{});
}

std::string response_head_json(long status, std::string_view reason, std::string_view url,
                               const HeaderList& headers, std::uint64_t body_id) {
  nlohmann::json header_list = nlohmann::json::array();
  // Pairs in an array rather than an object, so repeated names such as Set-Cookie all survive, in
  // their order.
  for (const auto& [name, value] : headers)
    header_list.push_back(nlohmann::json::array({utf8_lossy(name), utf8_lossy(value)}));
  return nlohmann::json{{"status", status},
                        {"statusText", utf8_lossy(reason.empty() ? canonical_reason(status) : reason)},
                        {"url", utf8_lossy(url)},
                        {"headers", std::move(header_list)},
                        {"rid", body_id}}
      .dump();
}

const char* canonical_reason(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      // Empty rather than null, because the caller turns the result into a string_view.
      return "";
  }
}

}  // namespace pacewise::shell::http
