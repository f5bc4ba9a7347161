// Arbitrary bytes as the header lines of one or more responses, split at line feeds as libcurl
// hands them over. Every head that ends must give an answer the page can read: JSON text
// whose names and values are the trimmed fields, exactly where they were UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/ascii_text.h"
#include "common/utf8_text.h"
#include "shell/plugins/http_response_head.h"

namespace {

using namespace pacewise;
using namespace pacewise::shell::http;

void check(bool ok) {
  if (!ok) std::abort();
}

bool trimmed(std::string_view s) {
  return trim_ascii_space(s) == s;
}

void check_head(const ResponseHead& head, long status) {
  for (const auto& [name, value] : head.headers) {
    check(trimmed(name) && trimmed(value));
    check(name.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
  }
  const std::string text = response_head_json(status, head.has_status_line ? head.reason : "",
                                              "https://api.example/x", head.headers, 7);
  const nlohmann::json answer = nlohmann::json::parse(text);  // throws, and so fails, on bad JSON
  check(answer.at("status") == status && answer.at("rid") == 7);
  const auto& list = answer.at("headers");
  check(list.size() == head.headers.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& [name, value] = head.headers[i];
    if (is_valid_utf8(name)) check(list[i].at(0) == name);
    if (is_valid_utf8(value)) check(list[i].at(1) == value);
  }
  const std::string reason = head.has_status_line ? head.reason : "";
  if (!reason.empty() && is_valid_utf8(reason)) check(answer.at("statusText") == reason);
  if (reason.empty()) check(answer.at("statusText") == canonical_reason(status));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  ResponseHeadReader reader;
  // libcurl reads the code itself; any code must do, so it comes from the input's length.
  const long status = 100 + static_cast<long>(size % 500);
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
    input.remove_prefix(line.size());
    if (reader.add_line(line)) check_head(reader.take(), status);
  }
  check_head(reader.head(), status);  // a head cut short is published from what arrived
  return 0;
}
