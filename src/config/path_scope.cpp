/*
 * Decides whether a path may be read through the file-system plugin or the asset protocol. A path
 * is first brought to one normal form, then tried against "$HOME"-expanded patterns and, failing
 * that, against the picks. Patterns and home are fixed at construction; the picks grow during the
 * run and are shared between threads under a reader-writer lock.
 */
#include "config/path_scope.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "config/glob_pattern.h"

namespace pacewise::config {

namespace {

// Strictly below, so the folder itself does not count. The separator check keeps "/srv/database"
// out of "/srv/data"; "/" is apart because it already ends in its separator.
bool is_inside(std::string_view path, std::string_view folder) {
  if (folder == "/") return path.size() > 1;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

bool members_match(const std::vector<nlohmann::json>& members, std::string_view path, std::string_view home) {
  return std::any_of(members.begin(), members.end(), [&](const nlohmann::json& member) {
    auto it = member.find("path");
    // A member without a string "path" matches nothing, whether it stands among the allowed or the
    // denied.
    if (it == member.end() || !it->is_string()) return false;
    return path_pattern_match(expand_home(it->get<std::string>(), home), path);
  });
}

}  // namespace

std::optional<std::string> normal_absolute_path(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(path.size());
  std::size_t start = 0;
  // "/home//u/a/" yields the parts "", "home", "", "u", "a"; dropping the empty ones gives
  // "/home/u/a".
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return std::nullopt;
    if (!part.empty()) {
      out += '/';
      out += part;
    }
    start = end + 1;
  }
  if (out.empty()) out = "/";
  return out;
}

std::string expand_home(std::string_view pattern, std::string_view home) {
  constexpr std::string_view kHome = "$HOME";
  if (pattern.substr(0, kHome.size()) != kHome) return std::string(pattern);
  std::string_view rest = pattern.substr(kHome.size());
  if (!rest.empty() && rest.front() != '/') return std::string(pattern);  // "$HOMEWORK"
  std::string out(home == "/" ? std::string_view() : home);
  out += rest;
  return out.empty() ? "/" : out;
}

std::string user_home_folder() {
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  }
  // A home that is not an absolute plain path grants nothing.
  return normal_absolute_path(home).value_or("");
}

bool path_scopes_allow(const std::vector<Scope>& scopes, std::string_view path, std::string_view home) {
  if (home.empty()) return false;
  bool allowed = false;
  for (const Scope& scope : scopes) {
    if (members_match(scope.denied, path, home)) return false;
    // No early return on a match: a later scope may still deny the path.
    allowed = allowed || members_match(scope.allowed, path, home);
  }
  return allowed;
}

PathScopes::PathScopes(std::string home, std::vector<std::string> asset_patterns)
    : home_(normal_absolute_path(home).value_or("")) {
  for (const std::string& pattern : asset_patterns) {
    // Dropped for the same reason as in path_scopes_allow; patterns without "$HOME" stay in force.
    if (pattern.rfind("$HOME", 0) == 0 && home_.empty()) continue;
    asset_patterns_.push_back(expand_home(pattern, home_));
  }
}

bool PathScopes::fs_allows(std::string_view path, const std::vector<Scope>& scopes) const {
  auto normal = normal_absolute_path(path);
  if (!normal) return false;
  return path_scopes_allow(scopes, *normal, home_) || picked(*normal, false);
}

bool PathScopes::asset_allows(std::string_view path) const {
  auto normal = normal_absolute_path(path);
  if (!normal) return false;
  for (const std::string& pattern : asset_patterns_) {
    if (path_pattern_match(pattern, *normal)) return true;
  }
  return picked(*normal, true);
}

bool PathScopes::picked(std::string_view path, bool whole_tree) const {
  std::shared_lock lock(mutex_);
  for (const Pick& pick : picks_) {
    if (path == pick.path) return true;
    if (pick.kind != PickKind::folder || !is_inside(path, pick.path)) continue;
    if (whole_tree) return true;
    // For the pick "/srv/data" the rest of "/srv/data/run1.vbo" starts at index 10 and is
    // "run1.vbo"; a '/' left in it means a deeper level.
    std::string_view rest = path.substr(pick.path == "/" ? 1 : pick.path.size() + 1);
    if (rest.find('/') == std::string_view::npos) return true;  // a direct entry
  }
  return false;
}

void PathScopes::add_picked_file(std::string_view file) {
  auto normal = normal_absolute_path(file);
  if (!normal) return;
  // Exclusive, because push_back may move the elements while a check walks them.
  std::unique_lock lock(mutex_);
  picks_.push_back({std::move(*normal), PickKind::file});
}

void PathScopes::add_picked_folder(std::string_view folder) {
  auto normal = normal_absolute_path(folder);
  if (!normal) return;
  std::unique_lock lock(mutex_);
  picks_.push_back({std::move(*normal), PickKind::folder});
}

}  // namespace pacewise::config
