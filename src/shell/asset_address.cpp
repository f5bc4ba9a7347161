/*
 * Turns request addresses into decoded paths: the expected prefix is checked and removed, the
 * query and fragment are cut, and the rest is decoded. Cutting comes before decoding, so an
 * escaped "%3F" stays in the path as a question mark.
 */
#include "shell/asset_address.h"

#include "common/ascii_text.h"

namespace pacewise::shell {

namespace {

std::string_view without_query(std::string_view text) {
  return text.substr(0, text.find_first_of("?#"));
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "a%4" has size 3 and its '%' at 1, so 1 + 2 reaches
    // the end and is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = ascii_hex_value(text[i + 1]);
    const int low = high < 0 ? -1 : ascii_hex_value(text[i + 2]);
    if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<std::string> page_request_path(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return std::nullopt;
  uri.remove_prefix(origin.size());
  // Stops an origin from matching a longer host that merely begins with it.
  if (!uri.empty() && uri.front() != '/') return std::nullopt;
  uri = without_query(uri);
  return percent_decode(uri.empty() ? std::string_view("/") : uri);
}

std::optional<std::string> asset_request_path(std::string_view uri, std::string_view scheme) {
  if (!uri.starts_with(scheme) || !uri.substr(scheme.size()).starts_with("://localhost/"))
    return std::nullopt;
  uri.remove_prefix(scheme.size() + std::string_view("://localhost/").size());
  return percent_decode(without_query(uri));
}

}  // namespace pacewise::shell
