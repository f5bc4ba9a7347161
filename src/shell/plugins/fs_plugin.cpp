// The fs plugin: the page's read-only queries on local files, inside the fs scope.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/result.h"
#include "common/thread_pool.h"
#include "common/utf8_text.h"
#include "platform/unique_fd.h"
#include "shell/plugins/base64.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace pacewise::shell {

namespace {

namespace fs = std::filesystem;

std::string failure(const char* command, const fs::path& path, const std::string& reason) {
  return std::string(command) + " failed for " + utf8_lossy(path.native()) + ": " + reason;
}

// A refusal reads exactly like a missing file, so the page cannot probe outside its scope.
std::string not_found(const char* command, const fs::path& path) {
  return failure(command, path, std::strerror(ENOENT));
}

// The whole content of a regular file, or the system's reason.
Result<std::string> read_whole_file(const fs::path& path) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return ErrorText{std::strerror(errno)};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return ErrorText{std::strerror(errno)};
  if (S_ISDIR(st.st_mode)) return ErrorText{std::strerror(EISDIR)};
  std::string content;
  if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorText{std::strerror(errno)};
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

class FsPlugin final : public Plugin {
 public:
  const char* name() const override { return "fs"; }
  void setup(ShellServices& services) override {
    services_ = &services;
    worker_ = std::make_unique<SerialWorker>(kPluginJobFailure);
  }

  void handle(PluginCall call) override {
    if (call.command != "exists" && call.command != "read_dir" && call.command != "read_file") {
      reject_unknown_command(call, name());
      return;
    }
    if (!services_) {
      call.reply.reject("the fs plugin is not set up");
      return;
    }
    auto text = text_argument(call, "path");
    if (!text) return;
    auto system = services_->system_path(*text);
    if (!system) {
      call.reply.reject(call.command + " failed: " + system.error());
      return;
    }
    text = std::move(*system);
    const fs::path given(*text);
    if (text->find('\0') != std::string::npos) {
      call.reply.reject(call.command + " failed: the path holds a NUL character");
      return;
    }
    if (!given.is_absolute()) {
      call.reply.reject(call.command + " failed for " + utf8_lossy(*text) + ": the path must be absolute");
      return;
    }
    // The check and the access both see the same lexically resolved path.
    const fs::path path = given.lexically_normal();
    const bool allowed = services_->fs_allows(path, call.scopes);
    worker_->post([command = call.command, path, allowed, reply = std::move(call.reply)] {
      run(command, path, allowed, reply);
    });
  }

 private:
  static void run(const std::string& command, const fs::path& path, bool allowed, const CommandReply& reply) {
    if (!allowed) {
      reply.reject(not_found(command.c_str(), path));
      return;
    }
    if (command == "exists") {
      std::error_code ec;
      const auto status = fs::symlink_status(path, ec);
      if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        reply.reject(failure("exists", path, ec.message()));
        return;
      }
      // Like stat(2): a dangling link is no file.
      resolve_json(reply, fs::exists(status) && (!fs::is_symlink(status) || fs::exists(path, ec)));
    } else if (command == "read_dir") {
      read_dir(path, reply);
    } else {
      auto content = read_whole_file(path);
      if (!content) {
        reply.reject(failure("read_file", path, content.error()));
        return;
      }
      resolve_json(reply, base64_encode(*content));
    }
  }

  static void read_dir(const fs::path& path, const CommandReply& reply) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
      reply.reject(failure("read_dir", path, ec.message()));
      return;
    }
    struct Entry {
      std::string name;
      fs::file_type type;
    };
    std::vector<Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::error_code type_ec;
      // A name that is not UTF-8 is listed with U+FFFD in place of what the page cannot hold.
      entries.push_back({utf8_lossy(it->path().filename().native()), it->symlink_status(type_ec).type()});
    }
    if (ec) {
      reply.reject(failure("read_dir", path, ec.message()));
      return;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : entries)
      list.push_back({{"name", e.name},
                      {"isDirectory", e.type == fs::file_type::directory},
                      {"isFile", e.type == fs::file_type::regular},
                      {"isSymlink", e.type == fs::file_type::symlink}});
    resolve_json(reply, list);
  }

  ShellServices* services_ = nullptr;
  std::unique_ptr<SerialWorker> worker_;
};

}  // namespace

std::unique_ptr<Plugin> make_fs_plugin() {
  return std::make_unique<FsPlugin>();
}

}  // namespace pacewise::shell
