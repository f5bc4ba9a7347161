/*
 * Assembles the application context from build settings and constants, and checks parts of it on
 * the way. app_context parses the version, fills in the window, security and updater settings,
 * then adds the page files and the grants. The updater's plugin settings are copied from the
 * updater section, so that section has to be filled first. A bad version, development address or
 * window pattern throws std::invalid_argument, and no context is returned.
 */
#include "config/app_context.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "config/build_settings.h"
#include "config/glob_pattern.h"

namespace pacewise::config {

namespace {

int parse_version_number(std::string_view text, std::string_view whole) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "3x" is caught by the end check;
  // a number too large for int sets the error. "0" passes and "01" does not.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
      (text.size() > 1 && text.front() == '0')) {
    throw std::invalid_argument("not a semantic version: " + std::string(whole));
  }
  return value;
}

SemanticVersion parse_version(std::string_view text) {
  auto first = text.find('.');
  auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) {
    throw std::invalid_argument("not a semantic version: " + std::string(text));
  }
  return {parse_version_number(text.substr(0, first), text),
          parse_version_number(text.substr(first + 1, second - first - 1), text),
          parse_version_number(text.substr(second + 1), text)};
}

std::string checked_dev_url(std::string url) {
  if (url.rfind("http://", 0) != 0) throw std::invalid_argument("bad development address: " + url);
  return url;
}

WindowConfig main_window_config() {
  WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = "Korvin Telemetry";
  window.width = 1280;
  window.height = 800;
  // The literals join into one string; the space that ends the first keeps its argument apart from
  // the next.
  window.additional_browser_args =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
      "--autoplay-policy=no-user-gesture-required --disable-gpu-compositing";
  return window;
}

void check_window_patterns(const AccessGrants& grants) {
  for (const auto& [key, entries] : grants.allowed_commands) {
    for (const auto& entry : entries) {
      if (entry.windows.empty()) throw std::invalid_argument("grant without a window: " + key);
      for (const auto& pattern : entry.windows) {
        if (pattern.empty()) throw std::invalid_argument("empty window pattern: " + key);
      }
    }
  }
}

}  // namespace

std::string SemanticVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

bool update_feed_is_placeholder() {
  return build::kUpdateFeedIsPlaceholder;
}

AppContext app_context(PageFileTable page_files) {
  AppContext context;
  context.identity = {"Pacewise", parse_version(build::kVersion), "com.brenvo.pacewise",
                      "Korvin",   "Korvin Pacewise Client",       "pacewise"};
  // main_window() returns the front element, so this window has to be added first.
  context.windows.push_back(main_window_config());
  context.security.asset_scope_allowed = {"$HOME/**", "/tmp/**", "/media/**", "/mnt/**", "/run/**", "C:/**",
                                          "D:/**",    "E:/**",   "F:/**",     "G:/**",   "H:/**"};
  context.dev_url = checked_dev_url("http://localhost:5173");
  context.updater.endpoints = {build::kUpdateEndpoint};
  context.updater.pubkey = build::kUpdatePubkey;

  context.plugin_settings["dialog"] = nullptr;
  context.plugin_settings["fs"] = nullptr;
  context.plugin_settings["http"] = nullptr;
  context.plugin_settings["shell"] = {{"open", true}};
  context.plugin_settings["updater"] = {{"endpoints", context.updater.endpoints},
                                        {"pubkey", context.updater.pubkey}};

  context.page_files = page_files;
  context.grants = builtin_access_grants();
  check_window_patterns(context.grants);
  return context;
}

}  // namespace pacewise::config
