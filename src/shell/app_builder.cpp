#include "shell/app_builder.h"

#include <gtk/gtk.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/executable_folder.h"
#include "platform/gobject_ptr.h"
#include "shell/app_services.h"
#include "shell/file_drop.h"
#include "shell/local_data_dir.h"
#include "shell/page_background.h"
#include "shell/test_seams.h"
#include "shell/webview_parts.h"

namespace pacewise::shell {

namespace {

// Files dropped on the window must not replace the page: the window takes no file navigation.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri && g_str_has_prefix(uri, "file:")) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

platform::GObjectPtr<WebKitWebContext> new_web_context(const config::AppContext& context,
                                                       const std::filesystem::path& data_dir) {
  std::filesystem::path web_data = data_dir / "webview";
  std::filesystem::path cache = cache_dir_for(context.identity.identifier) / "webview";
  create_private_folder(web_data);
  create_private_folder(cache.parent_path());
  platform::GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", web_data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  platform::GObjectPtr<WebKitWebContext> web_context(
      webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  return web_context;
}

platform::GObjectPtr<WebKitSettings> new_settings(const config::WindowConfig& window) {
  platform::GObjectPtr<WebKitSettings> owner(webkit_settings_new());
  WebKitSettings* settings = owner.get();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, window.devtools);
  webkit_settings_set_media_playback_requires_user_gesture(settings, !window.media_autoplay_without_gesture);
  webkit_settings_set_hardware_acceleration_policy(settings, window.gpu_compositing
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if constexpr (test_seams::kCompiledIn)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  return owner;
}

// The window icon: the page's SVG icon at the origin's root, drawn at 32 x 32.
void set_window_icon(GtkWindow* window, const config::PageFileTable& table, const PageAssets& pages) {
  for (const auto& file : table) {
    std::string_view path = file.path;
    if (path.find('/', 1) != std::string_view::npos || path.size() < 5 ||
        path.substr(path.size() - 4) != ".svg") {
      continue;
    }
    auto asset = pages.find(path);
    if (!asset) return;
    platform::GObjectPtr<GdkPixbufLoader> loader(
        gdk_pixbuf_loader_new_with_mime_type("image/svg+xml", nullptr));
    if (!loader) return;
    const auto* data = reinterpret_cast<const guchar*>(asset->content->data());
    bool written = gdk_pixbuf_loader_write(loader.get(), data, asset->content->size(), nullptr);
    bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (GdkPixbuf* full = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr) {
      platform::GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_scale_simple(full, 32, 32, GDK_INTERP_BILINEAR));
      if (icon) gtk_window_set_icon(window, icon.get());
    }
    return;
  }
}

}  // namespace

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(std::function<void()> hook) {
  setup_hook_ = std::move(hook);
  return *this;
}

int AppBuilder::run(config::AppContext context) {
  // The process keeps the C locale: number texts never follow the user's locale.
  gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
  // The page is dark only: what the toolkit draws for it (form controls, a select's list) takes
  // the theme's dark variant, or light texts of the page land on white.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  const config::WindowConfig& window_config = context.main_window();
  const std::filesystem::path data_dir = local_data_dir_for(context.identity.identifier);
  create_private_folder(data_dir);

  auto services = std::make_unique<AppShellServices>(context, data_dir, invoke_on_main, picked_names_);
  // However run ends, the plugins end (their destructors join their threads) before the services
  // they use: nothing of theirs may run on while the process exits and its libraries tear down.
  struct EndPlugins {
    std::vector<std::shared_ptr<Plugin>>& plugins;
    ~EndPlugins() { plugins.clear(); }
  } end_plugins{plugins_};
  for (auto& plugin : plugins_) {
    try {
      plugin->setup(*services);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("plugin ") + plugin->name() + " failed to set up: " + e.what());
    }
  }

  auto pages =
      std::make_shared<const PageAssets>(context.page_files, PACEWISE_TEST_SEAM("PACEWISE_TEST_PAGE_DIR"));
  // The page files are decompressed while WebKit starts its processes, not once it asks for them.
  std::thread unpack_pages([pages, table = context.page_files] {
    try {
      pages->find("/index.html");
      for (const auto& file : table) pages->find(file.path);
    } catch (...) {
      // What is not unpacked here is unpacked when asked for.
    }
  });
  struct JoinUnpacking {
    std::thread& thread;
    ~JoinUnpacking() { thread.join(); }
  } join_unpacking{unpack_pages};
  platform::GObjectPtr<WebKitWebContext> web_context = new_web_context(context, data_dir);
  register_uri_schemes(web_context.get(), pages, *services);

  platform::GObjectPtr<WebKitUserContentManager> content_owner(webkit_user_content_manager_new());
  WebKitUserContentManager* content = content_owner.get();
  WebKitWebView* view = nullptr;
  {
    platform::GObjectPtr<WebKitSettings> settings = new_settings(window_config);
    platform::GObjectPtr<WebKitWebsitePolicies> policies(webkit_website_policies_new_with_policies(
        "autoplay",
        window_config.media_autoplay_without_gesture ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_DENY,
        nullptr));
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(),
                                        "user-content-manager", content, "settings", settings.get(),
                                        "website-policies", policies.get(), nullptr));
  }

  // The program's own commands read and convert files: only those the page could read anyway.
  // Asked only while a call is routed, on the main thread, while the services are there.
  const std::vector<Scope> fs_scopes =
      config::check_grant(context.grants, "fs", "read_file", window_config.label, config::CallOrigin::local)
          .scopes;
  auto page_may_read = [scopes_of = services.get(), fs_scopes](const std::string& path) {
    return scopes_of->fs_allows(path, fs_scopes) || scopes_of->asset_allows(path);
  };
  // A long command may still report after the window is gone: its messages then go nowhere.
  struct PageChannel {
    std::mutex mutex;
    AppShellServices* services = nullptr;
  };
  auto page_channel = std::make_shared<PageChannel>();
  page_channel->services = services.get();
  struct ClosePageChannel {
    std::shared_ptr<PageChannel> channel;
    ~ClosePageChannel() {
      std::lock_guard lock(channel->mutex);
      channel->services = nullptr;
    }
  } close_page_channel{page_channel};
  auto emit_to_page = [page_channel](std::uint64_t channel, const nlohmann::json& message) {
    std::lock_guard lock(page_channel->mutex);
    if (page_channel->services) page_channel->services->emit_to_page(channel, message);
  };
  auto router = std::make_shared<const BridgeRouter>(context.grants, window_config.label, plugins_, handler_,
                                                     platform::executable_folder, services->picked_names(),
                                                     page_may_read, emit_to_page);
  const gulong bridge = connect_command_bridge(content, view, router);
  if constexpr (test_seams::kCompiledIn) connect_test_seams(content, view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  connect_context_menu(view);
  if (window_config.drag_drop_enabled) connect_file_drop(view, *services);
  GdkRGBA background;
  gdk_rgba_parse(&background, kPageBackground);
  webkit_web_view_set_background_color(view, &background);
  // Loading starts before the window is built: WebKit starts its processes meanwhile. Nothing
  // the page asks is answered before the main loop runs, so everything below is in place first.
  const std::string url = std::string(kPageOrigin) + "/" + window_config.url;
  connect_web_process_watch(view, url);
  webkit_web_view_load_uri(view, url.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, window_config.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window), window_config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), window_config.width, window_config.height);
  gtk_window_set_resizable(GTK_WINDOW(window), window_config.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), window_config.decorations);
  set_window_icon(GTK_WINDOW(window), context.page_files, *pages);
  // The window itself shows the page's colour too, before the view has drawn anything.
  platform::GObjectPtr<GtkCssProvider> window_style(gtk_css_provider_new());
  const std::string window_css = std::string("window { background-color: ") + kPageBackground + "; }";
  gtk_css_provider_load_from_data(window_style.get(), window_css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(window_style.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  services->set_main_window(window);
  services->set_page_script_runner([view](const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        "pacewise-channel.js", nullptr, nullptr, nullptr);
  });

  if (setup_hook_) setup_hook_();

  gtk_widget_show_all(window);
  if (window_config.focus) gtk_window_present(GTK_WINDOW(window));

  gtk_main();

  // The window is gone; let WebKit end its processes so website data reaches the disk.
  services->set_main_window(nullptr);
  services->set_page_script_runner(nullptr);
  // No call comes in any more; the bridge's share of the plugins goes, so they end on return.
  g_signal_handler_disconnect(content, bridge);
  return 0;
}

}  // namespace pacewise::shell
