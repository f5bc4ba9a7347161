#pragma once
// The page's options for the open dialog, read and checked before any window opens, and the
// answer built from what the user picked.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace pacewise::shell {

struct OpenDialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot, e.g. "mp4"; "*" for any file
};

struct OpenDialogOptions {
  std::optional<std::string> title;
  bool directory = false;
  bool multiple = false;
  std::optional<std::filesystem::path> default_path;
  std::vector<OpenDialogFilter> filters;
};

// From the call's arguments ({options: {...}}, options may be missing); or the rejection text.
std::variant<OpenDialogOptions, std::string> parse_open_dialog_options(const nlohmann::json& args);

// The file-name pattern of one extension, matching it in any letter case ("mp4" -> "*.[mM][pP]4").
std::string extension_pattern(const std::string& extension);

// The rejection of a picked folder whose path is not UTF-8: the page's texts cannot carry such
// a name, nor the paths it would build under it, so the user is told to rename it; nullopt
// when every pick can be answered.
std::optional<std::string> unpassable_pick_text(const std::vector<std::filesystem::path>& picked);

// null when nothing was picked, the one path, or the list of paths when `multiple`; each path
// as the page is shown it, with U+FFFD for bytes that are not UTF-8.
nlohmann::json open_dialog_answer(const std::vector<std::filesystem::path>& picked, bool multiple);

}  // namespace pacewise::shell
