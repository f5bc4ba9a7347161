// Started by the process plugin's test. The first run notes its arguments and an inherited-able
// descriptor in the state file, then asks the process plugin to restart; the run after the
// restart checks that it got the same arguments and none of the old run's descriptors.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "shell/plugins/plugins.h"

namespace {

class NoServices : public pacewise::shell::ShellServices {
 public:
  std::filesystem::path local_data_dir() const override { return "/nonexistent"; }
  void* main_window() const override { return nullptr; }
  void run_on_main(std::function<void()> job) override { job(); }
  bool fs_allows(const std::filesystem::path&, const std::vector<pacewise::Scope>&) const override {
    return false;
  }
  bool http_allows(const std::string&, const std::vector<pacewise::Scope>&) const override { return false; }
  void add_picked_file(const std::filesystem::path&) override {}
  void add_picked_folder(const std::filesystem::path&) override {}
};

std::string joined(int argc, char** argv) {
  std::string all;
  for (int i = 0; i < argc; ++i) all += std::string(argv[i]) + "\n";
  return all;
}

}  // namespace

constexpr int kOldDescriptor = 100;

int main(int argc, char** argv) {
  const bool old_descriptor_open = ::fcntl(kOldDescriptor, F_GETFD) != -1;  // before this run opens anything
  const char* state_path = std::getenv("RESTART_PROBE_STATE");
  if (!state_path) return 3;
  std::ifstream previous(state_path);
  if (!previous) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, kOldDescriptor);  // deliberately without FD_CLOEXEC
    std::ofstream(state_path) << joined(argc, argv);
    std::cout << "first run output that must not be lost" << std::flush;  // flushed by the restart
    std::cout << " (buffered tail)";
    NoServices services;
    auto plugin = pacewise::shell::make_process_plugin();
    plugin->setup(services);
    std::string failure;
    plugin->handle({"restart",
                    nlohmann::json::object(),
                    {},
                    {[](std::string) {}, [&](std::string text) { failure = text; }}});
    std::cerr << "still running after restart: " << failure << "\n";
    return 2;
  }
  std::string recorded((std::istreambuf_iterator<char>(previous)), std::istreambuf_iterator<char>());
  const bool same_args = recorded == joined(argc, argv);
  const bool fd_closed = !old_descriptor_open;
  std::ofstream(std::string(state_path) + ".second") << (same_args ? "same-args" : "other-args") << " "
                                                     << (fd_closed ? "fd-closed" : "fd-inherited") << "\n";
  return 0;
}
