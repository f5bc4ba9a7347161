// The shell plugin: "open" hands a mail, telephone or web address to the user's default
// application for it. The target goes to GIO as one URI, never through a shell command line.
#include <gdk/gdk.h>
#include <gio/gio.h>

#include "platform/gobject_ptr.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/shell_open_target.h"

namespace pacewise::shell {

namespace {

struct PendingOpen {
  std::string target;
  CommandReply reply;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
  GError* raw_error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri_finish(result, &raw_error);
  platform::GErrorPtr error(raw_error);
  if (launched) {
    resolve_json(pending->reply, nullptr);
  } else {
    pending->reply.reject("failed to open " + pending->target + ": " +
                          (error ? error->message : "unknown error"));
  }
}

class ShellOpenPlugin final : public Plugin {
 public:
  const char* name() const override { return "shell"; }
  void setup(ShellServices& services) override { services_ = &services; }

  void handle(PluginCall call) override {
    if (call.command != "open") {
      reject_unknown_command(call, name());
      return;
    }
    auto target = text_argument(call, "path");
    if (!target) return;
    if (!shell_open_target_allowed(*target)) {
      call.reply.reject("refused to open " + *target +
                        ": only mailto:, tel:, http:// and https:// addresses may be opened");
      return;
    }
    platform::GObjectPtr<GAppLaunchContext> context;
    if (GdkDisplay* display = gdk_display_get_default())
      context.reset(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
    auto* pending = new PendingOpen{*target, std::move(call.reply)};
    // Answers from the main loop once the launch is done; the main thread does not wait.
    g_app_info_launch_default_for_uri_async(pending->target.c_str(), context.get(), nullptr, &on_launched,
                                            pending);
  }

 private:
  ShellServices* services_ = nullptr;
};

}  // namespace

std::unique_ptr<Plugin> make_shell_open_plugin() {
  return std::make_unique<ShellOpenPlugin>();
}

}  // namespace pacewise::shell
