// The updater is registered in its place; its commands come with the in-app updater.
#include "shell/plugins/plugins.h"

namespace pacewise::shell {

namespace {

class PlaceholderPlugin final : public Plugin {
 public:
  explicit PlaceholderPlugin(const char* name) : name_(name) {}
  const char* name() const override { return name_; }
  void setup(ShellServices&) override {}
  void handle(PluginCall call) override {
    call.reply.reject(std::string("command ") + name_ + "|" + call.command + " not found");
  }

 private:
  const char* name_;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() {
  return std::make_unique<PlaceholderPlugin>("updater");
}

}  // namespace pacewise::shell
