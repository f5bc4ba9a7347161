#pragma once
// Factories of the shell's plugins, registered by run_app in the order
// dialog, fs, shell, http, updater, process (then credentials and resources).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/plugin.h"
#include "shell/plugins/http_client.h"
#include "shell/plugins/resource_table.h"

namespace pacewise::shell {

// `pick`: a path answered as the user's pick without showing the dialog (the desktop tests').
struct DialogOptions {
  std::optional<std::filesystem::path> pick;
};
std::unique_ptr<Plugin> make_dialog_plugin(DialogOptions options = {});
std::unique_ptr<Plugin> make_fs_plugin();
std::unique_ptr<Plugin> make_shell_open_plugin();
// The stall limits: see http::kStallSeconds and http::kRequestStallSeconds; tests make them short.
std::unique_ptr<Plugin> make_http_plugin(long stall_seconds = http::kStallSeconds,
                                         long request_stall_seconds = http::kRequestStallSeconds);
// The updater's settings come from the application context; tests may put their own in.
struct UpdaterOptions {
  std::optional<std::string> endpoint;  // in place of the configured feed address
  std::optional<std::string> pubkey;    // in place of the configured public key
  std::optional<std::string> ca_file;   // a CA bundle in place of the system's
  // The configured feed is a placeholder: a check asks nothing and finds no update.
  bool feed_is_placeholder = false;
  // The file an update replaces; empty: the running program's own file.
  std::filesystem::path program_file;
};
std::unique_ptr<Plugin> make_updater_plugin(std::shared_ptr<ResourceTable> resources,
                                            UpdaterOptions options = {});
std::unique_ptr<Plugin> make_process_plugin();
std::unique_ptr<Plugin> make_credentials_plugin();
std::unique_ptr<Plugin> make_resources_plugin(std::shared_ptr<ResourceTable> table);

}  // namespace pacewise::shell
