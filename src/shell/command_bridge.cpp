// The command bridge: the page posts {cmd, args} to its message handler and gets a Promise; the
// answer is one string of JSON text, or a rejection with one error text.
#include <memory>
#include <string>
#include <variant>

#include "common/thread_pool.h"
#include "platform/gobject_ptr.h"
#include "shell/answer_once.h"
#include "shell/bridge_message.h"
#include "shell/webview_parts.h"

namespace pacewise::shell {

namespace {

constexpr const char* kHandlerName = "pacewise";

struct BridgeState {
  WebKitWebView* view;
  std::shared_ptr<const BridgeRouter> router;
  // Answers are made in a context of the program's own, kept while the bridge is. WebKit retires
  // the context it hands messages in after some seconds without a message, and starts another
  // at the next one: an answer held that long by a slow command (an upload, a conversion) would
  // be made in the retired context, and its release would tear that engine down beside the one
  // in use, which is where the window process was seen to crash.
  platform::GObjectPtr<JSCContext> answers{jsc_context_new()};
  // Reads the messages off the main thread, one at a time in the order they came: a large one
  // takes a while and must not stall the window.
  SerialWorker reader{"[shell] reading a bridge message failed"};
};

// A pending WebKit reply. Dropped on any thread; released on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  platform::GObjectPtr<JSCContext> context;
  ~PendingReply() { webkit_script_message_reply_unref(reply); }
};

std::shared_ptr<PendingReply> hold_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   platform::GObjectPtr<JSCContext>::share(context)};
  return std::shared_ptr<PendingReply>(pending, [](PendingReply* p) { invoke_on_main([p] { delete p; }); });
}

CommandReply webkit_reply(std::shared_ptr<PendingReply> pending) {
  CommandReply reply;
  reply.resolve = [pending](std::string json_text) {
    invoke_on_main([pending, text = std::move(json_text)] {
      platform::GObjectPtr<JSCValue> value(jsc_value_new_string(pending->context.get(), text.c_str()));
      webkit_script_message_reply_return_value(pending->reply, value.get());
    });
  };
  reply.reject = [pending](std::string error_text) {
    invoke_on_main([pending, text = std::move(error_text)] {
      webkit_script_message_reply_return_error_message(pending->reply, text.c_str());
    });
  };
  return reply;
}

// The web process serialises what the page posts before the shell sees any of it, and a message
// nested some thousands of levels deep takes the web process down there. A script run first in
// every frame refuses what the shell would refuse for its depth anyway, with the shell's text,
// before WebKit serialises it. It walks each object once per smaller depth it is met at, so
// shared parts cost little and a cycle ends the walk.
std::string depth_guard_script() {
  const BridgeMessageBounds bounds;
  return std::string(R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS") +
         kHandlerName + R"JS(;
  if (!handler) return;
  const post = handler.postMessage;
  const limit = )JS" +
         std::to_string(bounds.max_depth) + R"JS(;
  const refusal = )JS" +
         nlohmann::json(bridge_message_depth_refusal(bounds)).dump() + R"JS(;
  const nestsTooDeep = (message) => {
    const least = new Map();
    const pending = [[message, 1]];
    while (pending.length) {
      const [value, depth] = pending.pop();
      if (value === null || typeof value !== 'object') continue;
      if (depth > limit) return true;
      if (least.has(value) && least.get(value) <= depth) continue;
      least.set(value, depth);
      for (const key of Object.keys(value)) pending.push([value[key], depth + 1]);
    }
    return false;
  };
  Object.defineProperty(handler, 'postMessage', {
    value: function postMessage(message) {
      return nestsTooDeep(message) ? Promise.reject(new Error(refusal)) : post.call(this, message);
    },
  });
})();
)JS";
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* raw_reply,
                    gpointer data) {
  auto* state = static_cast<BridgeState*>(data);
  CommandReply reply = webkit_reply(hold_reply(raw_reply, state->answers.get()));

  platform::GlibText json_text;
  if (jsc_value_is_object(value)) json_text.reset(jsc_value_to_json(value, 0));
  if (!json_text) {
    reply.reject(kInvalidBridgeMessageText);
    return TRUE;
  }
  // Only the size here, which is cheap; the depth and the parse on the reader.
  if (auto refusal = bridge_message_bound_refusal(json_text.get(), {}, true)) {
    reply.reject(*refusal);
    return TRUE;
  }
  const auto origin = shows_own_page(state->view) ? config::CallOrigin::local : config::CallOrigin::remote;
  std::shared_ptr<char> text(json_text.release(), g_free);
  state->reader.post([router = std::weak_ptr(state->router), text, origin,
                      reply = std::move(reply)]() mutable {
    auto parsed = parse_bridge_message(text.get());
    text.reset();
    if (auto* refusal = std::get_if<std::string>(&parsed)) {
      reply.reject(*refusal);
      return;
    }
    route_on_main(std::move(router), std::move(std::get<BridgeMessage>(parsed)), origin, std::move(reply));
  });
  return TRUE;
}

}  // namespace

void invoke_on_main(std::function<void()> job) {
  // At once only on the thread running the loop. g_main_context_invoke would also run the job
  // on the calling thread whenever no loop holds the context, as once the window has closed, and
  // so call WebKit from a worker while the main thread tears down.
  if (g_main_context_is_owner(g_main_context_default())) {
    job();
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

void route_on_main(std::weak_ptr<const BridgeRouter> router, BridgeMessage message, config::CallOrigin origin,
                   CommandReply reply) {
  auto held = std::make_shared<BridgeMessage>(std::move(message));
  invoke_on_main([router = std::move(router), held, origin, reply = std::move(reply)]() mutable {
    const std::string name = held->cmd;
    auto answer = answer_once(std::move(reply), "command " + name + " ended without an answer");
    if (auto live = router.lock()) live->route(name, std::move(held->args), origin, std::move(answer));
  });
}

bool shows_own_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return false;
  std::string prefix = std::string(kPageOrigin) + "/";
  return std::string_view(uri).substr(0, prefix.size()) == prefix;
}

gulong connect_command_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                              std::shared_ptr<const BridgeRouter> router) {
  auto* state = new BridgeState{view, std::move(router)};
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
  const std::string guard = depth_guard_script();
  WebKitUserScript* script =
      webkit_user_script_new(guard.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return g_signal_connect_data(
      manager, "script-message-with-reply-received::pacewise", G_CALLBACK(on_message), state,
      [](gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); }, GConnectFlags(0));
}

}  // namespace pacewise::shell
