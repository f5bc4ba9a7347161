// The credentials plugin against a real Secret Service: run by with_keyring.sh inside a private
// D-Bus session with an unlocked GNOME keyring.
#include <cstdio>

#include <gtest/gtest.h>

#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/test_shell_services.h"

namespace pacewise::shell {
namespace {

using nlohmann::json;
using testing::call_plugin;

// What the secret-tool command line finds for `key` in the same store.
std::string looked_up_by_secret_tool(const std::string& key) {
  // The key stands between single quotes in a shell command, so it must not contain a single
  // quote.
  const std::string command =
      "secret-tool lookup xdg:schema com.brenvo.pacewise.credentials key '" + key + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "<popen failed>";
  std::string out;
  char buf[256];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

// Plugins are new for each test but the keyring is shared, so a test that expects a key to be
// absent depends on earlier tests having deleted it.
class CredentialsInKeyring : public ::testing::Test {
 protected:
  void SetUp() override { plugin_->setup(services_); }
  testing::Outcome get(const std::string& key) { return call_plugin(*plugin_, "get", {{"key", key}}); }

  // Declared before plugin_, and so destroyed after it, because setup hands the plugin a reference
  // to it.
  testing::TestShellServices services_{"/nonexistent"};
  std::unique_ptr<Plugin> plugin_ = make_credentials_plugin();
};

TEST_F(CredentialsInKeyring, SetGetReplaceDelete) {
  // A key with no entry is a resolved JSON null, not a rejection.
  EXPECT_EQ(get("access_token").text, "null");
  auto set = call_plugin(*plugin_, "set", {{"key", "access_token"}, {"value", "first.jwt.value"}});
  ASSERT_TRUE(set.resolved) << set.text;
  EXPECT_EQ(set.text, "null");
  EXPECT_EQ(get("access_token").value(), "first.jwt.value");
  // Reading through another program shows that the value reached the store under the expected
  // schema and attribute, not just the plugin's memory.
  EXPECT_EQ(looked_up_by_secret_tool("access_token"), "first.jwt.value");

  ASSERT_TRUE(call_plugin(*plugin_, "set", {{"key", "access_token"}, {"value", "second ✓ value"}}).resolved);
  // The check mark takes three bytes in UTF-8, so this also shows that text beyond ASCII comes
  // back unchanged.
  EXPECT_EQ(get("access_token").value(), "second ✓ value");

  auto removed = call_plugin(*plugin_, "delete", {{"key", "access_token"}});
  ASSERT_TRUE(removed.resolved) << removed.text;
  EXPECT_EQ(removed.text, "null");
  EXPECT_EQ(get("access_token").text, "null");
  EXPECT_TRUE(call_plugin(*plugin_, "delete", {{"key", "access_token"}}).resolved)
      << "deleting nothing is fine";
}

TEST_F(CredentialsInKeyring, KeysAreSeparateAndSurviveANewPluginInstance) {
  ASSERT_TRUE(call_plugin(*plugin_, "set", {{"key", "access_token"}, {"value", "A"}}).resolved);
  ASSERT_TRUE(call_plugin(*plugin_, "set", {{"key", "refresh_token"}, {"value", "R"}}).resolved);
  // A second instance has no memory of what the first one set, so its answers must come from the
  // store.
  auto next_run = make_credentials_plugin();
  next_run->setup(services_);
  EXPECT_EQ(call_plugin(*next_run, "get", {{"key", "access_token"}}).value(), "A");
  EXPECT_EQ(call_plugin(*next_run, "get", {{"key", "refresh_token"}}).value(), "R");
  ASSERT_TRUE(call_plugin(*next_run, "delete", {{"key", "access_token"}}).resolved);
  EXPECT_EQ(get("refresh_token").value(), "R");
  EXPECT_EQ(get("access_token").text, "null");
}

TEST_F(CredentialsInKeyring, CallsTakeEffectInTheOrderTheyWereMade) {
  // All posted before any answer is awaited.
  testing::ReplyProbe set1, set2, read;
  plugin_->handle(PluginCall{"set", {{"key", "order"}, {"value", "one"}}, {}, set1.reply()});
  plugin_->handle(PluginCall{"set", {{"key", "order"}, {"value", "two"}}, {}, set2.reply()});
  plugin_->handle(PluginCall{"get", {{"key", "order"}}, {}, read.reply()});
  // Waiting for the read alone is enough: it can give "two" only if the second set ran before it
  // and was not overwritten by the first.
  auto o = read.wait();
  ASSERT_TRUE(o && o->resolved);
  EXPECT_EQ(o->value(), "two");
}

}  // namespace
}  // namespace pacewise::shell
