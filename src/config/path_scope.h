#pragma once
// Path scopes of the file-system plugin and of the asset protocol: the configured patterns
// with "$HOME" expanded, plus what the user picked in the open dialog during this run.
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/access_grants.h"

namespace pacewise::config {

// An absolute path with doubled and trailing separators dropped; nullopt for a relative path,
// a NUL byte or a "." or ".." component, which no scope lets through.
std::optional<std::string> normal_absolute_path(std::string_view path);

// "$HOME" at the start of a pattern becomes the home folder (itself normalised).
std::string expand_home(std::string_view pattern, std::string_view home);

// The user's home folder: $HOME, else the password database's entry.
std::string user_home_folder();

// Whether `path` is allowed by the {"path": pattern} members of the scopes: at least one
// allowed member matches and no denied member does.
bool path_scopes_allow(const std::vector<Scope>& scopes, std::string_view path, std::string_view home);

class PathScopes {
 public:
  PathScopes(std::string home, std::vector<std::string> asset_patterns);

  // File-system scope: the scopes handed with a call, widened by the picks.
  bool fs_allows(std::string_view path, const std::vector<Scope>& scopes) const;
  // Asset-protocol scope: the configured patterns, widened by the picks.
  bool asset_allows(std::string_view path) const;

  // A picked file: itself, in both scopes. A picked folder: the folder and its direct entries in
  // the file-system scope, the folder and everything below it in the asset scope.
  void add_picked_file(std::string_view file);
  void add_picked_folder(std::string_view folder);

  const std::string& home() const { return home_; }

 private:
  enum class PickKind { file, folder };
  struct Pick {
    std::string path;
    PickKind kind;
  };
  bool picked(std::string_view path, bool whole_tree) const;

  std::string home_;
  std::vector<std::string> asset_patterns_;  // "$HOME" already expanded
  mutable std::shared_mutex mutex_;
  std::vector<Pick> picks_;
};

}  // namespace pacewise::config
