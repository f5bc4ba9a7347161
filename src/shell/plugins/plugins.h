#pragma once
// Factories of the shell's plugins, registered by run_app in the order
// dialog, fs, shell, http, updater, process (then credentials).
#include <memory>

#include "shell/plugin.h"
#include "shell/plugins/http_client.h"

namespace pacewise::shell {

std::unique_ptr<Plugin> make_dialog_plugin();
std::unique_ptr<Plugin> make_fs_plugin();
std::unique_ptr<Plugin> make_shell_open_plugin();
// `stall_seconds`: see http::kStallSeconds; tests make it short.
std::unique_ptr<Plugin> make_http_plugin(long stall_seconds = http::kStallSeconds);
std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_process_plugin();
std::unique_ptr<Plugin> make_credentials_plugin();

}  // namespace pacewise::shell
