// The credentials plugin where no credential store answers, and its argument checks.
#include <cstdlib>

#include <gtest/gtest.h>

#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/test_shell_services.h"

namespace pacewise::shell {
namespace {

using nlohmann::json;
using testing::call_plugin;

class CredentialsWithoutStore : public ::testing::Test {
 protected:
  // Runs once, before the first test of this suite makes a plugin; the changed environment then
  // holds for the rest of the process.
  static void SetUpTestSuite() {
    // No session bus to reach and none to start.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pacewise-no-bus", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  void SetUp() override { plugin_->setup(services_); }

  // Must outlive plugin_, which is given a reference in setup; members are destroyed in reverse
  // order.
  testing::TestShellServices services_{"/nonexistent"};
  std::unique_ptr<Plugin> plugin_ = make_credentials_plugin();
};

TEST_F(CredentialsWithoutStore, EveryCommandAnswersThatTheStoreIsUnavailable) {
  const std::pair<std::string, json> calls[] = {
      {"get", {{"key", "access_token"}}},
      {"set", {{"key", "access_token"}, {"value", "t0k3n"}}},
      {"delete", {{"key", "access_token"}}},
  };
  for (const auto& [command, args] : calls) {
    auto o = call_plugin(*plugin_, command, args);
    EXPECT_FALSE(o.resolved) << command;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with the prefix.
    EXPECT_EQ(o.text.rfind("credential store unavailable: ", 0), 0u) << o.text;
    EXPECT_GT(o.text.size(), std::string("credential store unavailable: ").size()) << "the reason is given";
    // Matters for "set", the one call here that carries this value in its arguments.
    EXPECT_EQ(o.text.find("t0k3n"), std::string::npos) << "the secret is never echoed";
  }
}

TEST_F(CredentialsWithoutStore, RejectsBadArgumentsBeforeAskingTheStore) {
  // With no store to reach, a call that got as far as the store would answer "credential store
  // unavailable". The exact argument error therefore proves that the check came first. The cases
  // cover a missing key, an empty key, wrong JSON types and an unknown command.
  struct Case {
    std::string command;
    json args;
    std::string error;
  } cases[] = {
      {"get", json::object(), "invalid args `key` for command `get`: command get missing required key key"},
      {"get", {{"key", ""}}, "invalid args `key` for command `get`: the key must not be empty"},
      {"set",
       {{"key", "k"}},
       "invalid args `value` for command `set`: command set missing required key value"},
      {"set",
       {{"key", "k"}, {"value", 5}},
       "invalid args `value` for command `set`: invalid type: expected a string, found number"},
      {"delete",
       {{"key", true}},
       "invalid args `key` for command `delete`: invalid type: expected a string, found boolean"},
      {"list", json::object(), "command credentials|list not found"},
  };
  for (const auto& c : cases) {
    auto o = call_plugin(*plugin_, c.command, c.args);
    EXPECT_FALSE(o.resolved);
    EXPECT_EQ(o.text, c.error);
  }
}

}  // namespace
}  // namespace pacewise::shell
