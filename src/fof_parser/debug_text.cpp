/*
 * Builds quoted text for diagnostics; the list and optional forms put their items through
 * debug_quoted, so escaping is done in one place.
 */
#include "fof_parser/debug_text.h"

#include "common/utf8_text.h"

namespace pacewise::fof {

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : utf8_lossy(text)) {
    // Only these two get a backslash, so a\b becomes "a\\b"; line breaks and other control
    // characters pass unchanged.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string debug_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // No separator before the first item: an empty list gives [], two items give ["a", "b"].
    if (i) out += ", ";
    out += debug_quoted(items[i]);
  }
  return out + "]";
}

std::string debug_list(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto& path : paths) texts.push_back(path.string());
  return debug_list(texts);
}

std::string debug_optional(const std::optional<std::filesystem::path>& path) {
  return path ? "Some(" + debug_quoted(path->string()) + ")" : "None";
}

}  // namespace pacewise::fof
