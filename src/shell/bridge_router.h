#pragma once
// Routes one call of the page: plugin commands ("plugin:{plugin}|{command}") through the grant
// check to their plugin, every other name to the program's command handler; what neither
// takes is rejected as not found. The router keeps its own copy of the grants and a share of
// each plugin, so it may outlive whatever built it (the bridge holds it for the view's life).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command_call.h"
#include "config/grant_checker.h"
#include "shell/plugin.h"

namespace pacewise::shell {

using CommandHandler = std::function<bool(CommandCall)>;

class BridgeRouter {
 public:
  BridgeRouter(config::AccessGrants grants, std::string window_label,
               std::vector<std::shared_ptr<Plugin>> plugins, CommandHandler handler,
               std::function<std::optional<std::filesystem::path>()> resource_dir,
               std::shared_ptr<PickedNames> picked_names = nullptr,
               std::function<bool(const std::string&)> page_may_read = nullptr,
               std::function<void(std::uint64_t, const nlohmann::json&)> emit_to_page = nullptr);

  // `reply` must answer at most once (see answer_once); every path through here answers.
  void route(const std::string& cmd, nlohmann::json args, config::CallOrigin origin,
             CommandReply reply) const;

  static std::string not_found_text(const std::string& cmd);

 private:
  Plugin* find_plugin(const std::string& name) const;

  config::AccessGrants grants_;
  std::string window_label_;
  std::vector<std::shared_ptr<Plugin>> plugins_;
  CommandHandler handler_;
  std::function<std::optional<std::filesystem::path>()> resource_dir_;
  std::shared_ptr<PickedNames> picked_names_;
  std::function<bool(const std::string&)> page_may_read_;
  std::function<void(std::uint64_t, const nlohmann::json&)> emit_to_page_;
};

}  // namespace pacewise::shell
