// Arbitrary text as a message the page posts to the command bridge, routed with the built-in
// grants from the program's own page and from a remote one. Every call must be answered exactly
// once; a remote page must never reach the program's commands or a local-only plugin command;
// what the argument readers accept must hold what their callers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "common/utf8_text.h"
#include "config/access_grants.h"
#include "shell/bridge_message.h"
#include "shell/bridge_router.h"
#include "shell/plugins/http_request.h"
#include "shell/plugins/open_dialog_options.h"
#include "shell/plugins/plugin_support.h"

namespace {

using namespace pacewise;
using namespace pacewise::shell;

void check(bool ok) {
  if (!ok) std::abort();
}

struct Answers {
  int count = 0;
  int reached_plugin = 0;
  int reached_program = 0;
};

void check_request(const http::Request& request) {
  check(!request.method.empty());
  for (char c : request.method) check(c > ' ' && c < 0x7f && !(c >= 'a' && c <= 'z'));
  for (const auto& [name, value] : request.headers) {
    check(!name.empty() && name.find_first_of(":\r\n ") == std::string::npos);
    check(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
  if (request.connect_timeout_ms) check(*request.connect_timeout_ms >= 0);
  if (request.reply_timeout_ms) check(*request.reply_timeout_ms >= 0);
}

void check_dialog_options(const OpenDialogOptions& options) {
  for (const auto& filter : options.filters)
    for (const auto& extension : filter.extensions) check(!extension.empty() && extension.front() != '.');
  if (options.default_path) check(options.default_path->native().find('\0') == std::string::npos);
}

// Stands in for the shell's plugins (which need a display, the network and a keyring): it reads
// the arguments of each command with the real readers (the http plugin's own argument rules
// among them) and answers at once.
class FakeArgumentPlugin final : public Plugin {
 public:
  FakeArgumentPlugin(const char* name, Answers& answers) : name_(name), answers_(answers) {}
  const char* name() const override { return name_; }
  void setup(ShellServices&) override {}
  void handle(PluginCall call) override {
    ++answers_.reached_plugin;
    const std::string plugin = name_;
    if (plugin == "http") {
      auto arguments = http::read_call_arguments(call);
      if (!arguments) return;
      if (arguments->request) check_request(*arguments->request);
    } else if (plugin == "dialog") {
      auto parsed = parse_open_dialog_options(call.args);
      if (auto* problem = std::get_if<std::string>(&parsed)) {
        call.reply.reject(*problem);
        return;
      }
      check_dialog_options(std::get<OpenDialogOptions>(parsed));
    } else if (plugin == "resources" || plugin == "updater") {
      if (!id_argument(call, "rid")) return;
    } else if (!text_argument(call, plugin == "credentials" ? "key" : "path")) {
      return;
    }
    resolve_json(call.reply, nullptr);
  }

 private:
  const char* name_;
  Answers& answers_;
};

void route(const BridgeRouter& router, const BridgeMessage& message, config::CallOrigin origin,
           Answers& answers) {
  const Answers before = answers;
  CommandReply reply;
  reply.resolve = [&answers](std::string text) {
    ++answers.count;
    check(nlohmann::json::accept(text));
  };
  reply.reject = [&answers](std::string text) {
    ++answers.count;
    check(is_valid_utf8(text));
  };
  router.route(message.cmd, message.args, origin, std::move(reply));
  check(answers.count == before.count + 1);
  if (origin == config::CallOrigin::remote) {
    // Every built-in grant belongs to the program's own page.
    check(answers.reached_plugin == before.reached_plugin);
    check(answers.reached_program == before.reached_program);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = parse_bridge_message(std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto* refusal = std::get_if<std::string>(&parsed)) {
    check(refusal->rfind("invalid bridge message: ", 0) == 0);
    return 0;
  }
  const BridgeMessage* message = &std::get<BridgeMessage>(parsed);
  Answers answers;
  std::vector<std::shared_ptr<Plugin>> plugins;
  for (const char* name : {"dialog", "fs", "shell", "http", "updater", "process", "credentials", "resources"})
    plugins.push_back(std::make_shared<FakeArgumentPlugin>(name, answers));
  CommandHandler program = [&answers](CommandCall call) {
    if (call.name != "parse_fof_file" && call.name != "convert_avi_to_mp4") return false;
    ++answers.reached_program;
    if (take_text_argument(call, call.name == "parse_fof_file" ? "filePath" : "aviPath"))
      call.reply.resolve("null");
    return true;
  };
  static const config::AccessGrants grants = config::builtin_access_grants();
  BridgeRouter router(grants, "main", std::move(plugins), program, [] { return std::nullopt; });
  route(router, *message, config::CallOrigin::local, answers);
  route(router, *message, config::CallOrigin::remote, answers);
  return 0;
}
