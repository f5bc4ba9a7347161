/*
 * Sends each page call either to a plugin or to the program's command handler, depending on the
 * command's prefix. Plugin calls pass the grant check first and take the scopes it found along
 * with them; other commands are checked only for their origin. The reply travels with the call, so
 * whoever accepts it answers, while refusals and unknown names are rejected here.
 */
#include "shell/bridge_router.h"

#include <utility>

namespace pacewise::shell {

BridgeRouter::BridgeRouter(config::AccessGrants grants, std::string window_label,
                           std::vector<std::shared_ptr<Plugin>> plugins, CommandHandler handler,
                           std::function<std::optional<std::filesystem::path>()> resource_dir,
                           std::shared_ptr<PickedNames> picked_names,
                           std::function<bool(const std::string&)> page_may_read,
                           std::function<void(std::uint64_t, const nlohmann::json&)> emit_to_page)
    : grants_(std::move(grants)),
      window_label_(std::move(window_label)),
      plugins_(std::move(plugins)),
      handler_(std::move(handler)),
      resource_dir_(std::move(resource_dir)),
      picked_names_(std::move(picked_names)),
      page_may_read_(std::move(page_may_read)),
      emit_to_page_(std::move(emit_to_page)) {}

std::string BridgeRouter::not_found_text(const std::string& cmd) {
  return "command " + cmd + " not found";
}

// The first plugin with a matching name wins. The pointer is borrowed from the router's share, and
// null means none matched.
Plugin* BridgeRouter::find_plugin(const std::string& name) const {
  for (const auto& plugin : plugins_) {
    if (name == plugin->name()) return plugin.get();
  }
  return nullptr;
}

void BridgeRouter::route(const std::string& cmd, nlohmann::json args, config::CallOrigin origin,
                         CommandReply reply) const {
  constexpr std::string_view kPluginPrefix = "plugin:";
  if (cmd.rfind(kPluginPrefix, 0) == 0) {
    auto bar = cmd.find('|', kPluginPrefix.size());
    if (bar == std::string::npos) {
      reply.reject(not_found_text(cmd));
      return;
    }
    // "plugin:fs|read" has its bar at 9, giving the name "fs" from position 7 and the command
    // "read". Further bars stay in the command.
    std::string plugin_name = cmd.substr(kPluginPrefix.size(), bar - kPluginPrefix.size());
    std::string command = cmd.substr(bar + 1);
    // Checked before the plugin is looked up, so a call without a grant gets the refusal text
    // whether or not the plugin exists.
    auto decision = config::check_grant(grants_, plugin_name, command, window_label_, origin);
    if (!decision.allowed) {
      reply.reject(decision.refusal);
      return;
    }
    Plugin* plugin = find_plugin(plugin_name);
    if (!plugin) {
      reply.reject(not_found_text(cmd));
      return;
    }
    plugin->handle(
        PluginCall{std::move(command), std::move(args), std::move(decision.scopes), std::move(reply)});
    return;
  }

  // The program's own commands need no grant, but only the program's own page may call them:
  // they read and convert local files.
  if (origin != config::CallOrigin::local) {
    reply.reject(cmd + " not allowed: only the program's own page may call it");
    return;
  }
  CommandCall call;
  call.name = cmd;
  call.args = std::move(args);
  call.resource_dir = resource_dir_;
  call.picked_names = picked_names_;
  call.page_may_read = page_may_read_;
  call.emit_to_page = emit_to_page_;
  // Copied, not moved, because the reply is still needed below if the handler declines the
  // command.
  call.reply = reply;
  // A handler returning false must leave the reply unanswered, since it is rejected here. The
  // empty test comes first because calling an empty std::function throws.
  if (!handler_ || !handler_(std::move(call))) reply.reject(not_found_text(cmd));
}

}  // namespace pacewise::shell
