#pragma once
// The desktop shell's application builder: plugins, the command handler and the start-up hook
// are registered, then the application runs with its context on GTK 3 and WebKitGTK.
#include <functional>
#include <memory>
#include <vector>

#include "common/picked_names.h"
#include "config/app_context.h"
#include "shell/bridge_router.h"
#include "shell/plugin.h"

namespace pacewise::shell {

class AppBuilder {
 public:
  AppBuilder() = default;

  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& invoke_handler(CommandHandler handler);
  AppBuilder& setup(std::function<void()> hook);

  const std::vector<std::shared_ptr<Plugin>>& plugins() const { return plugins_; }
  // What the user picked in the open dialog, shared with whatever else serves picked files.
  std::shared_ptr<PickedNames> picked_names() const { return picked_names_; }

  // Sets up the plugins, opens the configured window with the page, calls the start-up hook
  // and runs the event loop until the window is closed, then ends the plugins and their threads
  // (what was still in flight is abandoned). Answers the exit code; throws
  // std::runtime_error when the application cannot be built or run.
  int run(config::AppContext context);

 private:
  std::vector<std::shared_ptr<Plugin>> plugins_;
  CommandHandler handler_;
  std::function<void()> setup_hook_;
  std::shared_ptr<PickedNames> picked_names_ = std::make_shared<PickedNames>();
};

}  // namespace pacewise::shell
