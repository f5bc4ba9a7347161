/*
 * Checks the page's dialog options, turns extensions into file-name patterns and shapes the answer
 * from the picked paths. parse_open_dialog_options stops at the first bad option and returns its
 * rejection text in place of the options. The extensions it stores have lost their leading dots,
 * which extension_pattern counts on when it puts "*." in front. unpassable_pick_text looks for
 * names that open_dialog_answer could only give with replaced characters.
 */
#include "shell/plugins/open_dialog_options.h"

#include "common/command_call.h"
#include "common/utf8_text.h"

namespace pacewise::shell {

namespace {

std::string invalid(const std::string& key, const std::string& problem) {
  return invalid_argument_text("open", "options", key + " " + problem);
}

}  // namespace

std::variant<OpenDialogOptions, std::string> parse_open_dialog_options(const nlohmann::json& args) {
  OpenDialogOptions options;
  if (!args.is_object()) return invalid("options", "must be an object");
  auto found = args.find("options");
  // No options, or null, means the defaults: one file, no title and no filters.
  if (found == args.end() || found->is_null()) return options;
  const nlohmann::json& o = *found;
  if (!o.is_object()) return invalid("options", "must be an object");

  // False only for a wrong type. A missing or null key returns true and leaves `out` as it was, so
  // the default stands.
  auto text = [&](const char* key, std::optional<std::string>& out) -> bool {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto flag = [&](const char* key, bool& out) -> bool {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  if (!text("title", options.title)) return invalid("title", "must be a string");
  if (!flag("directory", options.directory)) return invalid("directory", "must be a boolean");
  if (!flag("multiple", options.multiple)) return invalid("multiple", "must be a boolean");
  std::optional<std::string> default_path;
  if (!text("defaultPath", default_path)) return invalid("defaultPath", "must be a string");
  if (default_path && !default_path->empty()) {
    if (default_path->find('\0') != std::string::npos) return invalid("defaultPath", "holds a NUL character");
    // Resolves "." and ".." by the text alone, without asking the file system: "/a/b/../c" becomes
    // "/a/c".
    options.default_path = std::filesystem::path(*default_path).lexically_normal();
  }

  if (auto it = o.find("filters"); it != o.end() && !it->is_null()) {
    if (!it->is_array()) return invalid("filters", "must be a list of {name, extensions}");
    for (const auto& f : *it) {
      // The contains tests must come first: operator[] on a const JSON object is undefined for a
      // missing key.
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
          !f["extensions"].is_array())
        return invalid("filters", "must be a list of {name, extensions}");
      OpenDialogFilter filter{f["name"].get<std::string>(), {}};
      for (const auto& e : f["extensions"]) {
        if (!e.is_string()) return invalid("filters", "extensions must be strings");
        std::string ext = e.get<std::string>();
        // Every leading dot goes ("*..drk" and "..drk" are "drk"), so no pattern asks for "..".
        if (ext.rfind("*.", 0) == 0) ext.erase(0, 1);
        // "*.mp4" is ".mp4" by now and ends as "mp4", while a lone "*" stays. Text made only of
        // dots finds no other character, so npos erases all of it and the entry is skipped.
        ext.erase(0, ext.find_first_not_of('.'));
        if (!ext.empty()) filter.extensions.push_back(std::move(ext));
      }
      // A filter is kept even when none of its extensions were.
      options.filters.push_back(std::move(filter));
    }
  }
  return options;
}

std::string extension_pattern(const std::string& extension) {
  // Only a lone "*" acts as a wildcard; inside a longer extension it is bracketed to match itself,
  // so "a*" gives "*.[aA][*]".
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    // Only ASCII letters get both cases; the bytes of other UTF-8 characters pass through
    // unchanged.
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      const char l = lower ? c : char(c - 'A' + 'a');
      pattern += '[';
      pattern += l;
      pattern += char(l - 'a' + 'A');
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

std::optional<std::string> unpassable_pick_text(const std::vector<std::filesystem::path>& picked) {
  for (const auto& p : picked) {
    // The first bad name ends the search, so the text names one pick even if several are bad.
    if (is_valid_utf8(p.native())) continue;
    return "the name of the picked " + std::string(std::filesystem::is_directory(p) ? "folder" : "file") +
           " is not valid UTF-8, so the program cannot open it: " + utf8_lossy(p.native()) +
           " (rename it and pick it again)";
  }
  return std::nullopt;
}

nlohmann::json open_dialog_answer(const std::vector<std::filesystem::path>& picked, bool multiple) {
  if (picked.empty()) return nullptr;
  // Without `multiple` only the first path is answered; with it, even a single pick comes as a
  // list.
  if (!multiple) return utf8_lossy(picked.front().native());
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : picked) list.push_back(utf8_lossy(p.native()));
  return list;
}

}  // namespace pacewise::shell
