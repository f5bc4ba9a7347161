#include "lib/app_plugins.h"

#include "shell/plugins/plugins.h"

namespace pacewise {

std::vector<std::unique_ptr<shell::Plugin>> app_plugins() {
  std::vector<std::unique_ptr<shell::Plugin>> plugins;
  plugins.push_back(shell::make_dialog_plugin());
  plugins.push_back(shell::make_fs_plugin());
  plugins.push_back(shell::make_shell_open_plugin());
  plugins.push_back(shell::make_http_plugin());
  plugins.push_back(shell::make_updater_plugin());
  plugins.push_back(shell::make_process_plugin());
  plugins.push_back(shell::make_credentials_plugin());
  return plugins;
}

}  // namespace pacewise
