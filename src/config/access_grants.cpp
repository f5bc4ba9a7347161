/*
 * Builds the grants of the page's window from constant lists. builtin_access_grants turns each
 * plugin and command pair into a key and stores one entry for window "main" under it. Commands
 * from granted_commands carry no scope number; those from http_commands carry one that leads to an
 * address scope in command_scopes. The fs plugin gets its path patterns as a whole, through
 * plugin_scopes. Nothing is written to denied_commands or to a scope's denied list here.
 */
#include "config/access_grants.h"

#include <stdexcept>
#include <utility>

namespace pacewise::config {

namespace {

// Has to match the label main_window_config gives the window, as the entries name no other.
constexpr const char* kMainWindow = "main";

// A row is one plugin and its commands. The same command name may recur under different plugins,
// as "new" does for image, menu and tray, because the plugin is part of the key.
struct PluginCommands {
  const char* plugin;
  std::vector<const char*> commands;
};

// The core set first (application information, events, paths, read-only window and web-view
// queries, images, resources, menus, tray), then the plugins.
const std::vector<PluginCommands>& granted_commands() {
  static const std::vector<PluginCommands> table = {
      {"app",
       {"version", "name", "identifier", "bundle_type", "register_listener", "remove_listener",
        "shell_version"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"path",
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
        "is_absolute"}},
      {"window", {"get_all_windows",    "scale_factor",
                  "inner_position",     "outer_position",
                  "inner_size",         "outer_size",
                  "is_fullscreen",      "is_minimized",
                  "is_maximized",       "is_focused",
                  "is_decorated",       "is_resizable",
                  "is_maximizable",     "is_minimizable",
                  "is_closable",        "is_visible",
                  "is_enabled",         "title",
                  "current_monitor",    "primary_monitor",
                  "monitor_from_point", "available_monitors",
                  "cursor_position",    "theme",
                  "is_always_on_top",   "internal_toggle_maximize"}},
      {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"resources", {"close"}},
      {"menu",
       {"new",
        "append",
        "prepend",
        "insert",
        "remove",
        "remove_at",
        "items",
        "get",
        "popup",
        "create_default",
        "set_as_app_menu",
        "set_as_window_menu",
        "text",
        "set_text",
        "is_enabled",
        "set_enabled",
        "set_accelerator",
        "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp",
        "is_checked",
        "set_checked",
        "set_icon"}},
      {"tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
        "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"fs",
       {// reading
        "read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch",
        // writing
        "mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
        "write_text_file"}},
      {"process", {"restart"}},
      {"shell", {"open"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      // Our own: the tokens live in the system credential store, not in web-view storage.
      {"credentials", {"get", "set", "delete"}},
  };
  return table;
}

// Each HTTP command has its own scope, all five alike.
const std::vector<std::pair<const char*, int>>& http_commands() {
  // The number is the key into command_scopes and has to differ per command: two commands sharing
  // one would add their patterns to the same scope.
  static const std::vector<std::pair<const char*, int>> table = {
      {"fetch", 1}, {"fetch_cancel", 2}, {"fetch_send", 3}, {"fetch_read_body", 4}, {"fetch_cancel_body", 5}};
  return table;
}

// webviews stays empty, so the entry names the window alone.
GrantEntry main_window_entry(std::optional<int> scope) {
  GrantEntry entry;
  entry.scope = scope;
  entry.windows = {kMainWindow};
  entry.local_only = true;
  return entry;
}

nlohmann::json member(const char* key, const char* pattern) {
  nlohmann::json object = nlohmann::json::object();
  object[key] = pattern;
  return object;
}

}  // namespace

// For "fs" and "read_file" the result is "plugin:fs|read_file". Grants are stored under this exact
// text, so a lookup has to build its key the same way.
std::string command_key(const std::string& plugin, const std::string& command) {
  return "plugin:" + plugin + "|" + command;
}

AccessGrants builtin_access_grants() {
  AccessGrants grants;
  auto add = [&grants](const std::string& key, std::optional<int> scope) {
    // try_emplace leaves an existing key as it is and reports it, so a command listed twice ends
    // in an exception instead of gaining a second entry.
    auto [it, inserted] = grants.allowed_commands.try_emplace(key);
    if (!inserted) throw std::logic_error("grant listed twice: " + key);
    it->second.push_back(main_window_entry(scope));
  };
  for (const auto& row : granted_commands()) {
    for (const char* command : row.commands) add(command_key(row.plugin, command), std::nullopt);
  }
  for (const auto& [command, scope] : http_commands()) {
    add(command_key("http", command), scope);
    Scope& http_scope = grants.command_scopes[scope];
    http_scope.allowed.push_back(member("url", "http://*:*"));
    http_scope.allowed.push_back(member("url", "https://*:*"));
  }
  Scope& fs_scope = grants.plugin_scopes["fs"];
  fs_scope.allowed.push_back(member("path", "$HOME"));
  fs_scope.allowed.push_back(member("path", "$HOME/**"));
  return grants;
}

}  // namespace pacewise::config
