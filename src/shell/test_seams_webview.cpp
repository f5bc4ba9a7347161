// Test seams of the window (compiled in only with PACEWISE_TEST_SEAMS): PACEWISE_TEST_SCRIPT
// names a JavaScript file run after each page load; the script reports through the message
// handler "pacewise_test", each report one line "[test] {json}" on standard output.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gobject_ptr.h"
#include "shell/test_seams.h"
#include "shell/webview_parts.h"

namespace pacewise::shell {

namespace {

gboolean on_report(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  platform::GlibText json_text{jsc_value_to_json(value, 0)};
  std::printf("[test] %s\n", json_text ? json_text.get() : "null");
  std::fflush(stdout);
  platform::GObjectPtr<JSCValue> answer(jsc_value_new_null(jsc_value_get_context(value)));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

// Tells the test a script dialog is up, once the view has shown it and taken the keyboard.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  const char* type = "other";
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      type = "alert";
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      type = "confirm";
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      type = "prompt";
      break;
    default:
      break;
  }
  g_idle_add(
      [](gpointer name) -> gboolean {
        std::printf("[test] {\"scriptDialog\":\"%s\"}\n", static_cast<const char*>(name));
        std::fflush(stdout);
        return G_SOURCE_REMOVE;
      },
      const_cast<char*>(type));
  return FALSE;  // the view shows the dialog as always
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const auto* script = static_cast<const std::string*>(data);
  webkit_web_view_evaluate_javascript(view, script->c_str(), static_cast<gssize>(script->size()), nullptr,
                                      "pacewise-test-script.js", nullptr, nullptr, nullptr);
}

}  // namespace

void connect_test_seams(WebKitUserContentManager* manager, WebKitWebView* view) {
  auto script_file = PACEWISE_TEST_SEAM("PACEWISE_TEST_SCRIPT");
  if (!script_file) return;
  std::ifstream in(*script_file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pacewise: cannot read the test script %s\n", script_file->c_str());
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto* script = new std::string(text.str());  // kept for the life of the window
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "pacewise_test", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::pacewise_test", G_CALLBACK(on_report),
                   nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), script);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace pacewise::shell
