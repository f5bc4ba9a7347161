#include "lib/app_plugins.h"

#include "config/app_context.h"
#include "shell/plugins/plugins.h"
#include "shell/test_seams.h"

namespace pacewise {

namespace {

// The desktop tests point the updater at their own feed and key (seams only exist in test builds).
shell::UpdaterOptions updater_options() {
  shell::UpdaterOptions options;
  options.endpoint = PACEWISE_TEST_SEAM("PACEWISE_TEST_UPDATE_ENDPOINT");
  options.pubkey = PACEWISE_TEST_SEAM("PACEWISE_TEST_UPDATE_PUBKEY");
  options.ca_file = PACEWISE_TEST_SEAM("PACEWISE_TEST_UPDATE_CA_FILE");
  // A build without a real feed would fail every check on an address that does not exist.
  options.feed_is_placeholder = !options.endpoint && config::update_feed_is_placeholder();
  return options;
}

// A file the open dialog answers as picked without showing itself: the desktop tests cannot
// drive the GTK chooser without a window manager. Absent from builds without the seams.
shell::DialogOptions dialog_options() {
  shell::DialogOptions options;
  if (auto pick = PACEWISE_TEST_SEAM("PACEWISE_TEST_DIALOG_PICK")) options.pick = *pick;
  return options;
}

}  // namespace

std::vector<std::unique_ptr<shell::Plugin>> app_plugins() {
  auto resources = std::make_shared<shell::ResourceTable>();
  std::vector<std::unique_ptr<shell::Plugin>> plugins;
  plugins.push_back(shell::make_dialog_plugin(dialog_options()));
  plugins.push_back(shell::make_fs_plugin());
  plugins.push_back(shell::make_shell_open_plugin());
  plugins.push_back(shell::make_http_plugin());
  plugins.push_back(shell::make_updater_plugin(resources, updater_options()));
  plugins.push_back(shell::make_process_plugin());
  plugins.push_back(shell::make_credentials_plugin());
  plugins.push_back(shell::make_resources_plugin(resources));
  return plugins;
}

}  // namespace pacewise
