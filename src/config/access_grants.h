#pragma once
// The access grants of the page's window, fixed at build time in resolved form: which plugin
// commands the page may call, from which windows, and with which address and path scopes.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/scope.h"

namespace pacewise::config {

struct GrantEntry {
  std::optional<int> scope;           // number of a command scope, if any
  std::vector<std::string> windows;   // wildcard patterns matched against the window label
  std::vector<std::string> webviews;  // wildcard patterns matched against the web-view label
  bool local_only = true;             // only the program's own page holds it
};

struct AccessGrants {
  // Keyed "plugin:{plugin}|{command}".
  std::map<std::string, std::vector<GrantEntry>> allowed_commands;
  std::map<std::string, std::vector<GrantEntry>> denied_commands;
  std::map<int, Scope> command_scopes;
  std::map<std::string, Scope> plugin_scopes;
};

std::string command_key(const std::string& plugin, const std::string& command);

// The grants of window "main": the shell's core set, the plugins' commands the page needs
// (dialog, fs, http, process restart, shell open, updater) and the credential store.
AccessGrants builtin_access_grants();

}  // namespace pacewise::config
