// "resources|close": the page lets go of an object it held by id.
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace pacewise::shell {

namespace {

// Serves the one command "close", which removes the page's object from the table shared with
// whoever adds to it. id_argument has already rejected the call when it returns nothing, so handle
// just leaves.
class ResourcesPlugin final : public Plugin {
 public:
  explicit ResourcesPlugin(std::shared_ptr<ResourceTable> table) : table_(std::move(table)) {}
  const char* name() const override { return "resources"; }
  void setup(ShellServices&) override {}
  void handle(PluginCall call) override {
    if (call.command != "close") {
      reject_unknown_command(call, name());
      return;
    }
    auto rid = id_argument(call, "rid");
    if (!rid) return;
    // False for an id never given out or already closed, so a second close is rejected. Closing
    // drops only the table's own reference; an object still in use elsewhere lives on.
    if (!table_->close(*rid)) {
      call.reply.reject("resource " + std::to_string(*rid) + " not found");
      return;
    }
    resolve_json(call.reply, nullptr);
  }

 private:
  std::shared_ptr<ResourceTable> table_;
};

}  // namespace

std::unique_ptr<Plugin> make_resources_plugin(std::shared_ptr<ResourceTable> table) {
  return std::make_unique<ResourcesPlugin>(std::move(table));
}

}  // namespace pacewise::shell
