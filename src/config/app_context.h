#pragma once
// The application context: everything of the program that is not code, fixed when the program
// is built and handed to the desktop shell at start-up.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/access_grants.h"
#include "config/page_files.h"

namespace pacewise::config {

struct SemanticVersion {
  int major = 0, minor = 0, patch = 0;
  std::string text() const;
};

struct Identity {
  std::string product_name;
  SemanticVersion version;
  std::string identifier;  // names the per-user folders
  std::string authors;
  std::string description;
  std::string package_name;
};

struct WindowConfig {
  std::string label;
  std::string url;  // page path on the program's origin
  std::string title;
  int width = 0, height = 0;
  // The web view's start arguments on the original platform; the Linux shell maps them onto
  // WebKit settings (autoplay without a gesture, no GPU compositing).
  std::string additional_browser_args;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true, focus = true, visible = true;
  bool center = false, fullscreen = false, maximized = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool devtools = false;
  bool drag_drop_enabled = true;
  bool media_autoplay_without_gesture = true;
  bool gpu_compositing = false;
};

struct SecurityConfig {
  bool content_security_policy = false;  // none
  std::vector<std::string> asset_scope_allowed;
  std::vector<std::string> asset_scope_denied;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 text of a minisign public-key file
};

// Whether the build kept the placeholder update feed, which no one publishes.
bool update_feed_is_placeholder();

struct AppContext {
  Identity identity;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::string dev_url;  // development runs only
  UpdaterConfig updater;
  std::map<std::string, nlohmann::json> plugin_settings;  // by plugin name
  PageFileTable page_files;
  AccessGrants grants;

  const WindowConfig& main_window() const { return windows.front(); }
};

// Builds the context around the page files the program carries.
AppContext app_context(PageFileTable page_files);

}  // namespace pacewise::config
