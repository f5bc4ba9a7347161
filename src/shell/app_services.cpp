/*
 * Answers the plugins' questions about access, settings and version from the application context,
 * and carries their messages to the page. Files and folders picked by the user pass through here
 * and widen the scopes that later access checks consult. Messages to the page are turned into
 * script text on the calling thread, then handed to the main loop to run.
 */
#include "shell/app_services.h"

#include "config/url_scope.h"

namespace pacewise::shell {

// The context is held by reference, so it must outlive these services.
AppShellServices::AppShellServices(const config::AppContext& context, std::filesystem::path local_data_dir,
                                   std::function<void(std::function<void()>)> run_on_main,
                                   std::shared_ptr<PickedNames> picked_names)
    : context_(context),
      local_data_dir_(std::move(local_data_dir)),
      run_on_main_(std::move(run_on_main)),
      scopes_(config::user_home_folder(), context.security.asset_scope_allowed),
      picked_names_(std::move(picked_names)) {}

bool AppShellServices::fs_allows(const std::filesystem::path& path, const std::vector<Scope>& scopes) const {
  return scopes_.fs_allows(path.string(), scopes);
}

bool AppShellServices::http_allows(const std::string& url, const std::vector<Scope>& scopes) const {
  return config::url_scopes_allow(scopes, url);
}

void AppShellServices::add_picked_file(const std::filesystem::path& file) {
  scopes_.add_picked_file(file.string());
  // The pick is recorded twice: the scopes decide access, while the shared names are what
  // system_path looks up.
  picked_names_->remember(file.string());
}

Result<std::string> AppShellServices::system_path(const std::string& page_path) const {
  return picked_names_->system_path(page_path);
}

void AppShellServices::add_picked_folder(const std::filesystem::path& folder) {
  scopes_.add_picked_folder(folder.string());
}

nlohmann::json AppShellServices::plugin_settings(const std::string& plugin) const {
  auto it = context_.plugin_settings.find(plugin);
  return it == context_.plugin_settings.end() ? nlohmann::json() : it->second;
}

std::string AppShellServices::app_version() const {
  return context_.identity.version.text();
}

}  // namespace pacewise::shell

namespace pacewise::shell {

// The page registers its channels under window.__pacewiseChannel (client/bridge.ts); a message
// for a channel the page no longer holds is dropped there.
void AppShellServices::emit_to_page(std::uint64_t channel, const nlohmann::json& message) {
  std::string script = "window.__pacewiseChannel?.(" + std::to_string(channel) + ", " +
                       message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ");";
  // The job holds a bare `this`, so the services must still exist when it runs. The runner is
  // tested at that point: until one is set, messages are dropped.
  run_on_main_([this, script = std::move(script)] {
    if (run_script_) run_script_(script);
  });
}

}  // namespace pacewise::shell
