#pragma once
// What the shell offers its plugins: the local data folder, the main window, the main loop and
// the path and address scopes of the grants, widened by the user's picks.
#include <functional>
#include <memory>
#include <string>

#include "common/picked_names.h"
#include "config/app_context.h"
#include "config/path_scope.h"
#include "shell/plugin.h"

namespace pacewise::shell {

class AppShellServices final : public ShellServices {
 public:
  AppShellServices(const config::AppContext& context, std::filesystem::path local_data_dir,
                   std::function<void(std::function<void()>)> run_on_main,
                   std::shared_ptr<PickedNames> picked_names = std::make_shared<PickedNames>());

  std::filesystem::path local_data_dir() const override { return local_data_dir_; }
  void* main_window() const override { return main_window_; }
  void run_on_main(std::function<void()> job) override { run_on_main_(std::move(job)); }
  bool fs_allows(const std::filesystem::path& path, const std::vector<Scope>& scopes) const override;
  bool http_allows(const std::string& url, const std::vector<Scope>& scopes) const override;
  void add_picked_file(const std::filesystem::path& file) override;
  void add_picked_folder(const std::filesystem::path& folder) override;
  Result<std::string> system_path(const std::string& page_path) const override;
  nlohmann::json plugin_settings(const std::string& plugin) const override;
  std::string app_version() const override;
  void emit_to_page(std::uint64_t channel, const nlohmann::json& message) override;

  bool asset_allows(const std::string& path) const { return scopes_.asset_allows(path); }
  // Shared with the command router, which may outlive these services.
  std::shared_ptr<PickedNames> picked_names() const { return picked_names_; }
  void set_main_window(void* window) { main_window_ = window; }
  // Runs a script in the page (on the main thread); set once the web view exists.
  void set_page_script_runner(std::function<void(const std::string&)> runner) {
    run_script_ = std::move(runner);
  }

 private:
  const config::AppContext& context_;
  std::filesystem::path local_data_dir_;
  std::function<void(std::function<void()>)> run_on_main_;
  config::PathScopes scopes_;
  std::shared_ptr<PickedNames> picked_names_;
  void* main_window_ = nullptr;
  std::function<void(const std::string&)> run_script_;
};

}  // namespace pacewise::shell
