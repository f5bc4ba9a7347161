/*
 * Pins the values of the built-in application context and the targets that the shell-open check
 * accepts. The tests of the context each build their own through app_context, with an empty
 * page-file table unless the table is what they test. Since values are compared literally,
 * changing the product's settings means changing them here too.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

#include "config/shell_open_scope.h"

namespace pacewise::config {
namespace {

TEST(AppContext, IdentityWindowAndSecurity) {
  AppContext context = app_context({});
  EXPECT_EQ(context.identity.product_name, "Pacewise");
  EXPECT_EQ(context.identity.version.text(), "0.2.23");
  EXPECT_EQ(context.identity.version.minor, 2);
  EXPECT_EQ(context.identity.identifier, "com.brenvo.pacewise");
  EXPECT_EQ(context.identity.description, "Korvin Pacewise Client");

  // Stops the test unless there is exactly one window, as the checks below describe that one.
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& window = context.main_window();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Korvin Telemetry");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 800);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.fullscreen || window.maximized || window.center || window.incognito);
  EXPECT_FALSE(window.zoom_hotkeys_enabled);
  EXPECT_FALSE(window.devtools);
  EXPECT_TRUE(window.media_autoplay_without_gesture);
  EXPECT_FALSE(window.gpu_compositing);
  // The adjacent literals join into one string; the space ending each of the first two keeps the
  // switches apart. The comparison is exact, so their order counts as well.
  EXPECT_EQ(window.additional_browser_args,
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            "--autoplay-policy=no-user-gesture-required --disable-gpu-compositing");

  EXPECT_FALSE(context.security.content_security_policy);
  EXPECT_EQ(context.security.asset_scope_allowed,
            (std::vector<std::string>{"$HOME/**", "/tmp/**", "/media/**", "/mnt/**", "/run/**", "C:/**",
                                      "D:/**", "E:/**", "F:/**", "G:/**", "H:/**"}));
  EXPECT_TRUE(context.security.asset_scope_denied.empty());
  EXPECT_EQ(context.dev_url, "http://localhost:5173");
}

TEST(AppContext, PluginAndUpdaterSettings) {
  AppContext context = app_context({});
  // at() throws for a missing key, so these lines require the plugin to be present with null
  // settings, not merely absent.
  EXPECT_TRUE(context.plugin_settings.at("dialog").is_null());
  EXPECT_TRUE(context.plugin_settings.at("fs").is_null());
  EXPECT_TRUE(context.plugin_settings.at("http").is_null());
  EXPECT_EQ(context.plugin_settings.at("shell"), nlohmann::json({{"open", true}}));

  ASSERT_EQ(context.updater.endpoints.size(), 1u);
  const std::string& endpoint = context.updater.endpoints[0];
  // Scheme and ending are checked apart, which leaves the host open; "/updates/latest.json" is the
  // 20 characters cut off below.
  EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
  EXPECT_EQ(endpoint.substr(endpoint.size() - 20), "/updates/latest.json");
  // A minisign public-key file in Base64: a comment line and the key line.
  EXPECT_EQ(context.updater.pubkey.size(), 152u);
  // The updater's settings exist twice, as typed fields and as plugin JSON, and the two must
  // agree.
  const nlohmann::json& updater = context.plugin_settings.at("updater");
  EXPECT_EQ(updater.at("endpoints"), nlohmann::json::array({endpoint}));
  EXPECT_EQ(updater.at("pubkey"), context.updater.pubkey);
  EXPECT_EQ(context.grants.allowed_commands.size(), builtin_access_grants().allowed_commands.size());
}

TEST(AppContext, KeepsThePageFileTable) {
  // Static, because the table keeps bare pointers to the files and their bytes. The bytes need not
  // be a real stream: the lookup compares paths only.
  static const std::uint8_t kData[] = {1, 2, 3};
  static const EmbeddedPageFile kFiles[] = {{"/index.html", kData, 3, 10}};
  AppContext context = app_context({kFiles, 1});
  ASSERT_NE(context.page_files.find("/index.html"), nullptr);
  EXPECT_EQ(context.page_files.find("/index.html")->served_size, 10u);
  EXPECT_EQ(context.page_files.find("/other"), nullptr);
}

struct OpenCase {
  const char* target;
  bool allowed;
};

TEST(ShellOpenScope, MailTelephoneAndWebAddressesOnly) {
  // Refused rows include an upper-case scheme, a leading space and a line break after an otherwise
  // good address, so the whole target has to fit, with the scheme in lower case.
  const OpenCase cases[] = {
      {"https://korvin.example/help", true},
      {"http://korvin.example", true},
      {"mailto:support@korvin.example", true},
      {"tel:0123456789", true},
      {"https://x", false},  // needs something after the first word character
      {"https://", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"xterm", false},
      {"ftp://files.example", false},
      {"javascript:alert(1)", false},
      {"HTTPS://korvin.example", false},
      {" https://korvin.example", false},
      {"mailto:", false},
      {"https://korvin.example/\n--evil", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_open_allowed(c.target), c.allowed) << c.target;
}

}  // namespace
}  // namespace pacewise::config
