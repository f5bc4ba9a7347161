#pragma once
// The seam between the desktop shell and its plugins (dialog, fs, shell, http, updater,
// process, credentials). The shell checks the grants before a plugin sees a call and hands
// the plugin the scopes that let it through; the plugin checks its target against them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/command_call.h"
#include "common/result.h"
#include "common/scope.h"

namespace pacewise::shell {

// What plugins may ask of the shell. Implemented by the shell; tests supply their own.
class ShellServices {
 public:
  virtual ~ShellServices() = default;

  // The application's per-user local data folder (created by the shell before plugin set-up).
  virtual std::filesystem::path local_data_dir() const = 0;
  // The main window as a GtkWindow*, for dialogs; nullptr where there is none (tests).
  virtual void* main_window() const = 0;
  // Runs `job` on the main (GTK) thread.
  virtual void run_on_main(std::function<void()> job) = 0;

  // Scope checks against the scopes handed with a call, plus what picks added during the run.
  virtual bool fs_allows(const std::filesystem::path& path, const std::vector<Scope>& scopes) const = 0;
  virtual bool http_allows(const std::string& url, const std::vector<Scope>& scopes) const = 0;
  // A pick in the open dialog widens the fs and asset scopes for the rest of the run.
  virtual void add_picked_file(const std::filesystem::path& file) = 0;
  virtual void add_picked_folder(const std::filesystem::path& folder) = 0;
  // The system's path for a path from the page: a picked file whose name is not UTF-8 reaches
  // the page with U+FFFD in place of its bad bytes, and comes back to its own bytes here.
  virtual Result<std::string> system_path(const std::string& page_path) const { return page_path; }

  // The plugin's settings from the application context (null when it has none), e.g.
  // {"open": true} for "shell", {"endpoints": [...], "pubkey": "..."} for "updater".
  virtual nlohmann::json plugin_settings(const std::string& /*plugin*/) const { return nullptr; }
  // The running version ("0.2.23"), for update checks.
  virtual std::string app_version() const { return {}; }
  // Hands `message` to the page's channel `channel` (a callback the page registered for a
  // long call, such as the progress of a download); callable from any thread.
  virtual void emit_to_page(std::uint64_t /*channel*/, const nlohmann::json& /*message*/) {}
};

struct PluginCall {
  std::string command;  // the part after '|', e.g. "fetch"
  nlohmann::json args = nlohmann::json::object();
  std::vector<Scope> scopes;  // of the grant entries that let the call through
  CommandReply reply;         // may be used from any thread, exactly once
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  // Registration name: "dialog", "fs", "shell", "http", "updater", "process", "credentials".
  virtual const char* name() const = 0;
  // Runs once when the application is built; throws std::runtime_error when set-up fails.
  virtual void setup(ShellServices& services) = 0;
  // Runs on the main thread and must not block; an unknown command is rejected with
  // "command {plugin}|{command} not found".
  virtual void handle(PluginCall call) = 0;
};

}  // namespace pacewise::shell
