// The fs plugin: the page's read-only queries on local files, inside the fs scope. The rules
// are the video server's: the file a path resolves to must lie in the scope too, a FIFO or
// device is never opened for reading, and a read is bounded.
#include <dirent.h>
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
#include "platform/opened_file.h"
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

// The most `read_file` answers: above the largest ".vbo" the page uploads (a long session at
// 20 Hz is some tens of MB), and a bound on what one call makes the program hold (a Base64
// copy, and the bridge message that carries it back in an upload).
constexpr std::uint64_t kMaxReadFileBytes = 64ull << 20;
constexpr const char* kMaxReadFileText = "64 MiB";

// Why a file that is neither a folder nor a regular file is not read.
std::string kind_refusal(unsigned mode) {
  const char* kind = S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : "a device";
  return std::string("it is ") + kind + ", not a regular file";
}

// The whole content of a located regular file, or the reason it is not read.
Result<std::string> read_whole_file(const platform::LocatedFile& file) {
  if (S_ISDIR(file.mode)) return ErrorText{std::strerror(EISDIR)};
  if (!S_ISREG(file.mode)) return ErrorText{kind_refusal(file.mode)};
  const std::string too_large = std::string("the file is larger than ") + kMaxReadFileText +
                                ", the most the program reads for the page at once";
  if (file.size > kMaxReadFileBytes) return ErrorText{too_large};
  const platform::UniqueFd fd = platform::open_located(file, O_RDONLY);
  if (!fd) return ErrorText{std::strerror(errno)};
  std::string content;
  content.reserve(static_cast<std::size_t>(file.size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorText{std::strerror(errno)};
    content.append(buffer, static_cast<std::size_t>(n));
    // A file that grows while it is read is held to the same bound.
    if (content.size() > kMaxReadFileBytes) return ErrorText{too_large};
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
    worker_->post([this, command = call.command, path, allowed, scopes = call.scopes,
                   reply = std::move(call.reply)] { run(command, path, allowed, scopes, reply); });
  }

 private:
  // On the worker. What is checked, listed and read is the file the path leads to after every
  // link: a link inside the scope may point anywhere.
  void run(const std::string& command, const fs::path& path, bool allowed, const std::vector<Scope>& scopes,
           const CommandReply& reply) const {
    if (!allowed) {
      reply.reject(not_found(command.c_str(), path));
      return;
    }
    platform::LocateAttempt located = platform::locate_file(path.native());
    const bool inside = located.file && services_->fs_allows(located.file->resolved_path, scopes);
    if (command == "exists") {
      const int e = located.error;
      // Like stat(2): a dangling link or a loop of links is no file.
      if (!located.file && e != ENOENT && e != ENOTDIR && e != ELOOP) {
        reply.reject(failure("exists", path, std::strerror(e)));
        return;
      }
      resolve_json(reply, inside);
      return;
    }
    if (!located.file) {
      reply.reject(failure(command.c_str(), path, std::strerror(located.error)));
      return;
    }
    if (!inside) {
      reply.reject(not_found(command.c_str(), path));
      return;
    }
    if (command == "read_dir") {
      read_dir(*located.file, path, reply);
      return;
    }
    auto content = read_whole_file(*located.file);
    if (!content) {
      reply.reject(failure("read_file", path, content.error()));
      return;
    }
    resolve_json(reply, base64_encode(*content));
  }

  static void read_dir(const platform::LocatedFile& folder, const fs::path& path, const CommandReply& reply) {
    if (!S_ISDIR(folder.mode)) {
      reply.reject(failure("read_dir", path, std::strerror(ENOTDIR)));
      return;
    }
    platform::UniqueFd fd = platform::open_located(folder, O_RDONLY | O_DIRECTORY);
    DIR* stream = fd ? ::fdopendir(fd.get()) : nullptr;
    if (!stream) {
      reply.reject(failure("read_dir", path, std::strerror(errno)));
      return;
    }
    fd.release();  // the stream owns it now
    const std::unique_ptr<DIR, int (*)(DIR*)> owner(stream, ::closedir);
    struct Entry {
      std::string name;
      fs::file_type type;
    };
    std::vector<Entry> entries;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(stream);
      if (!entry) break;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      // A name that is not UTF-8 is listed with U+FFFD in place of what the page cannot hold.
      entries.push_back({utf8_lossy(name), entry_type(::dirfd(stream), *entry)});
    }
    if (errno != 0) {
      reply.reject(failure("read_dir", path, std::strerror(errno)));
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

  // The kind of the entry itself (a link is a link), asked of the file system when the listing
  // does not say.
  static fs::file_type entry_type(int folder, const dirent& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return fs::file_type::unknown;
      if (S_ISDIR(info.st_mode))
        type = DT_DIR;
      else if (S_ISREG(info.st_mode))
        type = DT_REG;
      else if (S_ISLNK(info.st_mode))
        type = DT_LNK;
    }
    switch (type) {
      case DT_DIR:
        return fs::file_type::directory;
      case DT_REG:
        return fs::file_type::regular;
      case DT_LNK:
        return fs::file_type::symlink;
      default:
        return fs::file_type::unknown;
    }
  }

  ShellServices* services_ = nullptr;
  std::unique_ptr<SerialWorker> worker_;
};

}  // namespace

std::unique_ptr<Plugin> make_fs_plugin() {
  return std::make_unique<FsPlugin>();
}

}  // namespace pacewise::shell
