// When the view's web process ends under it (a crash, the memory limit), the window would go on
// showing a blank view: the end is logged and the page loaded again. A page that takes its web
// process down again and again is loaded at most kMaxReloads times within kReloadWindow.
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include "shell/webview_parts.h"

namespace pacewise::shell {

namespace {

constexpr int kMaxReloads = 3;
constexpr std::chrono::seconds kReloadWindow{60};

struct WebProcessWatch {
  std::string start_url;
  std::deque<std::chrono::steady_clock::time_point> reloads;
};

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the program";
  }
  return "ended";
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* watch = static_cast<WebProcessWatch*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  // The program ends it only when it means to: nothing to bring back then.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    std::fprintf(stderr, "[shell] the web process %s\n", reason_text(reason));
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  while (!watch->reloads.empty() && now - watch->reloads.front() > kReloadWindow) watch->reloads.pop_front();
  if (watch->reloads.size() >= static_cast<std::size_t>(kMaxReloads)) {
    std::fprintf(stderr,
                 "[shell] the web process %s showing %s; not loading it again (%d loads within %lld s)\n",
                 reason_text(reason), uri ? uri : "no page", kMaxReloads,
                 static_cast<long long>(kReloadWindow.count()));
    return;
  }
  watch->reloads.push_back(now);
  std::fprintf(stderr, "[shell] the web process %s showing %s; loading the page again\n", reason_text(reason),
               uri ? uri : "no page");
  if (uri)
    webkit_web_view_reload(view);
  else
    webkit_web_view_load_uri(view, watch->start_url.c_str());
}

}  // namespace

void connect_web_process_watch(WebKitWebView* view, const std::string& start_url) {
  g_signal_connect_data(
      view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
      new WebProcessWatch{start_url, {}},
      [](gpointer data, GClosure*) { delete static_cast<WebProcessWatch*>(data); }, GConnectFlags(0));
}

}  // namespace pacewise::shell
