// The process plugin: "restart" starts the program anew in the same process by re-executing
// its own file with the arguments it was started with (the new file, when an update has
// replaced it). Ending the program is not offered.
#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/program_file.h"

namespace pacewise::shell {

namespace {

// The arguments of this process as the kernel keeps them.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

class ProcessPlugin final : public Plugin {
 public:
  const char* name() const override { return "process"; }
  // Named before anything can replace the file.
  void setup(ShellServices&) override { running_program_file(); }

  void handle(PluginCall call) override {
    if (call.command != "restart") {
      reject_unknown_command(call, name());
      return;
    }
    std::vector<std::string> args = own_arguments();
    if (args.empty()) {
      call.reply.reject("restart failed: the program's arguments cannot be read");
      return;
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    // The new program must not inherit this run's sockets and files; they stay usable should
    // the exec fail.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(running_program_file().c_str(), argv.data());
    if (errno == ENOENT) ::execv("/proc/self/exe", argv.data());
    call.reply.reject(std::string("restart failed: ") + std::strerror(errno));
  }
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() {
  return std::make_unique<ProcessPlugin>();
}

}  // namespace pacewise::shell
