/*
 * Stands in for the shell behind a plugin: the test sets the rules, the plugin calls the
 * overrides, and the test then reads what was recorded. One mutex guards the records, as plugins
 * may call from other threads, and the readers return copies taken under it. The rules are set
 * without the mutex, so they belong before the plugin starts work.
 */
#pragma once
// ShellServices for plugin tests: a temp local data folder, jobs for the main thread run at once
// on the caller, and scope checks by simple rules the test sets (the shell's real scope matching
// is tested with the shell). Every check and pick is recorded.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/plugin.h"

namespace pacewise::shell::testing {

class TestShellServices : public ShellServices {
 public:
  explicit TestShellServices(std::filesystem::path local_data) : local_data_(std::move(local_data)) {}

  std::filesystem::path local_data_dir() const override { return local_data_; }
  void* main_window() const override { return nullptr; }
  // The job has finished when this returns, so a caller must not hold a lock that the job takes.
  void run_on_main(std::function<void()> job) override { job(); }

  bool fs_allows(const std::filesystem::path& path, const std::vector<Scope>& scopes) const override {
    std::lock_guard lock(mutex_);
    fs_checks_.push_back(path);
    // Holds the count from the latest check, whether for a file or a URL.
    last_scope_count_ = scopes.size();
    for (const auto& root : fs_roots_) {
      // Compares path text without touching the disk. With root /data, /data/a gives "a" and /data
      // gives ".", both allowed; /other gives "../other" and is refused. An empty result means the
      // paths cannot be related, such as a relative path against an absolute root.
      auto rel = path.lexically_relative(root);
      if (!rel.empty() && *rel.begin() != "..") return true;
    }
    // Picked files are allowed by exact match, so a pick made through the plugin changes later
    // checks.
    for (const auto& f : picked_files_)
      if (path == f) return true;
    return false;
  }
  bool http_allows(const std::string& url, const std::vector<Scope>& scopes) const override {
    std::lock_guard lock(mutex_);
    http_checks_.push_back(url);
    last_scope_count_ = scopes.size();
    // Without a rule from the test, http and https addresses pass. The rule runs with the mutex
    // held, so it must not call this object's readers, which would lock it again.
    return allow_url_ ? allow_url_(url) : (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0);
  }
  void add_picked_file(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    picked_files_.push_back(file);
  }
  // Recorded for the test but not consulted by fs_allows; a test that wants the folder readable
  // adds it as a root.
  void add_picked_folder(const std::filesystem::path& folder) override {
    std::lock_guard lock(mutex_);
    picked_folders_.push_back(folder);
  }

  // Paths at or below a root are allowed.
  void emit_to_page(std::uint64_t channel, const nlohmann::json& message) override {
    std::lock_guard lock(mutex_);
    emitted_.emplace_back(channel, message);
  }
  std::vector<std::pair<std::uint64_t, nlohmann::json>> emitted() const {
    std::lock_guard lock(mutex_);
    return emitted_;
  }

  // Takes no lock, unlike the readers below: call it before another thread can run a check.
  void allow_fs_root(std::filesystem::path root) { fs_roots_.push_back(std::move(root)); }
  void allow_urls(std::function<bool(const std::string&)> rule) { allow_url_ = std::move(rule); }

  std::vector<std::filesystem::path> fs_checks() const {
    std::lock_guard l(mutex_);
    return fs_checks_;
  }
  std::vector<std::string> http_checks() const {
    std::lock_guard l(mutex_);
    return http_checks_;
  }
  std::vector<std::filesystem::path> picked_files() const {
    std::lock_guard l(mutex_);
    return picked_files_;
  }
  std::vector<std::filesystem::path> picked_folders() const {
    std::lock_guard l(mutex_);
    return picked_folders_;
  }
  std::size_t last_scope_count() const {
    std::lock_guard l(mutex_);
    return last_scope_count_;
  }

 private:
  std::filesystem::path local_data_;
  std::vector<std::filesystem::path> fs_roots_;
  std::function<bool(const std::string&)> allow_url_;
  // Mutable, like the check records, because the const checks lock it and write what they were
  // asked.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, nlohmann::json>> emitted_;
  mutable std::vector<std::filesystem::path> fs_checks_;
  mutable std::vector<std::string> http_checks_;
  mutable std::size_t last_scope_count_ = 0;
  std::vector<std::filesystem::path> picked_files_;
  std::vector<std::filesystem::path> picked_folders_;
};

}  // namespace pacewise::shell::testing
