// The credentials plugin: the page's secrets (its access and refresh tokens) live in the
// system credential store (Secret Service, through libsecret), never in web view storage.
// The store is asked on a worker thread, one call after the other, so the main thread never
// waits on D-Bus and a "set" is seen by the "get" the page makes after it.
#include <libsecret/secret.h>

#include <memory>

#include "common/thread_pool.h"
#include "platform/gobject_ptr.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace pacewise::shell {

namespace {

const SecretSchema* credential_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.brenvo.pacewise.credentials";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "key";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// A secret the store handed out: wiped and freed by the store's own call.
struct SecretFree {
  void operator()(gchar* secret) const noexcept { secret_password_free(secret); }
};

// Answers the reply from a finished store call: `on_success` when there was no error.
template <typename OnSuccess>
void answer(const CommandReply& reply, GError* raw_error, OnSuccess on_success) {
  if (platform::GErrorPtr error{raw_error}) {
    reply.reject(std::string("credential store unavailable: ") + error->message);
    return;
  }
  on_success();
}

class CredentialsPlugin final : public Plugin {
 public:
  const char* name() const override { return "credentials"; }
  void setup(ShellServices&) override { worker_ = std::make_unique<SerialWorker>(kPluginJobFailure); }

  void handle(PluginCall call) override {
    if (call.command != "get" && call.command != "set" && call.command != "delete") {
      reject_unknown_command(call, name());
      return;
    }
    if (!worker_) {
      call.reply.reject("the credentials plugin is not set up");
      return;
    }
    auto key = text_argument(call, "key");
    if (!key) return;
    if (key->empty()) {
      call.reply.reject(invalid_argument_text(call.command, "key", "the key must not be empty"));
      return;
    }
    if (call.command == "get") {
      worker_->post([key = *key, reply = std::move(call.reply)] {
        GError* error = nullptr;
        std::unique_ptr<gchar, SecretFree> value(
            secret_password_lookup_sync(credential_schema(), nullptr, &error, "key", key.c_str(), nullptr));
        answer(reply, error,
               [&] { resolve_json(reply, value ? nlohmann::json(value.get()) : nlohmann::json(nullptr)); });
      });
    } else if (call.command == "set") {
      auto value = text_argument(call, "value");
      if (!value) return;
      worker_->post([key = *key, value = std::move(*value), reply = std::move(call.reply)] {
        GError* error = nullptr;
        const std::string label = "Pacewise " + key;
        secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   value.c_str(), nullptr, &error, "key", key.c_str(), nullptr);
        answer(reply, error, [&] { resolve_json(reply, nullptr); });
      });
    } else {
      worker_->post([key = *key, reply = std::move(call.reply)] {
        GError* error = nullptr;
        secret_password_clear_sync(credential_schema(), nullptr, &error, "key", key.c_str(), nullptr);
        answer(reply, error, [&] { resolve_json(reply, nullptr); });
      });
    }
  }

 private:
  std::unique_ptr<SerialWorker> worker_;
};

}  // namespace

std::unique_ptr<Plugin> make_credentials_plugin() {
  return std::make_unique<CredentialsPlugin>();
}

}  // namespace pacewise::shell
