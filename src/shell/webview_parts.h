#pragma once
// The GTK and WebKit pieces of the shell, used by AppBuilder::run.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "config/app_context.h"
#include "shell/app_services.h"
#include "shell/bridge_message.h"
#include "shell/bridge_router.h"
#include "shell/page_assets.h"

namespace pacewise::shell {

// The page's origin: fixed across runs, so local storage stays with it.
inline constexpr const char* kPageScheme = "pacewise";
inline constexpr const char* kPageOrigin = "pacewise://localhost";
inline constexpr const char* kAssetScheme = "asset";

// Runs `job` on the main loop's thread: at once when called there while the loop runs, else
// once the loop next runs (never, after the window has closed).
void invoke_on_main(std::function<void()> job);

// Routes `message` through `router` on the main loop's thread (invoke_on_main). The job holds
// no share of the router: one still queued when the window closes, never to run, must not keep
// the plugins and their threads alive while the process exits.
void route_on_main(std::weak_ptr<const BridgeRouter> router, BridgeMessage message, config::CallOrigin origin,
                   CommandReply reply);

// Registers the page origin's scheme and the asset protocol on `context`.
void register_uri_schemes(WebKitWebContext* context, std::shared_ptr<const PageAssets> pages,
                          const AppShellServices& services);

// Connects the command bridge of `view` (the page's handler "pacewise") to `router`; answers the
// signal handler's id. Disconnecting it releases the bridge's share of the router.
gulong connect_command_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                              std::shared_ptr<const BridgeRouter> router);

// Replaces the view's own context menu by its editing entries only (none outside text and
// selections).
void connect_context_menu(WebKitWebView* view);

// Logs the end of the view's web process and loads its page again (`start_url` when it showed
// none yet), unless the page keeps ending it.
void connect_web_process_watch(WebKitWebView* view, const std::string& start_url);

// Whether the page shown in `view` comes from the program's own origin.
bool shows_own_page(WebKitWebView* view);

// The test seams of tests/desktop: a script run after each page load, whose reports through the
// handler "pacewise_test" go to standard output.
void connect_test_seams(WebKitUserContentManager* manager, WebKitWebView* view);

}  // namespace pacewise::shell
