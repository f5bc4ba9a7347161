/*
 * Checks the built-in grant table and the decisions made from it. The first tests read the table
 * directly and pin its commands, windows, origins and scopes; the later ones send calls through
 * check_grant. They share one table, except for the test of denials, which fills its own because
 * the built-in one has none. A change to the built-in grants therefore has to be followed by the
 * counts and rows here.
 */
#include "config/access_grants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "config/grant_checker.h"

namespace pacewise::config {
namespace {

// Built on first use and kept for the whole test run; being const, it cannot carry changes from
// one test into the next.
const AccessGrants& grants() {
  static const AccessGrants g = builtin_access_grants();
  return g;
}

std::set<std::string> keys_of_plugin(const std::string& plugin) {
  std::set<std::string> keys;
  // The closing bar makes the plugin name match whole, so a plugin whose name merely begins with
  // the same letters is not counted. For "http" the prefix is 12 characters long, and
  // "plugin:http|fetch" leaves "fetch".
  std::string prefix = "plugin:" + plugin + "|";
  for (const auto& [key, entries] : grants().allowed_commands) {
    if (key.rfind(prefix, 0) == 0) keys.insert(key.substr(prefix.size()));
  }
  return keys;
}

TEST(AccessGrants, TableHasTheWindowsCommandsPerPlugin) {
  const std::pair<const char*, std::size_t> counts[] = {
      {"app", 7},   {"event", 4},     {"path", 8},    {"window", 26}, {"webview", 4},
      {"image", 5}, {"resources", 1}, {"menu", 22},   {"tray", 11},   {"dialog", 5},
      {"fs", 24},   {"http", 5},      {"process", 1}, {"shell", 1},   {"updater", 4}};
  std::size_t total = 0;
  for (const auto& [plugin, count] : counts) {
    // The plugin name goes into the message because the loop runs on after a mismatch.
    EXPECT_EQ(keys_of_plugin(plugin).size(), count) << plugin;
    total += count;
  }
  EXPECT_EQ(total, 128u);
  // Our own addition beside them: the credential store.
  EXPECT_EQ(keys_of_plugin("credentials"), (std::set<std::string>{"get", "set", "delete"}));
  // The size of the whole map closes the gap that the per-plugin counts leave: a command of a
  // plugin not listed above would raise it past 131.
  EXPECT_EQ(grants().allowed_commands.size(), 128u + 3u);
  EXPECT_TRUE(grants().denied_commands.empty());
}

TEST(AccessGrants, EveryEntryIsForWindowMainAndTheLocalPageOnly) {
  for (const auto& [key, entries] : grants().allowed_commands) {
    // An assertion that stops the test, since the next lines index the first entry.
    ASSERT_EQ(entries.size(), 1u) << key;
    EXPECT_EQ(entries[0].windows, std::vector<std::string>{"main"}) << key;
    EXPECT_TRUE(entries[0].webviews.empty()) << key;
    EXPECT_TRUE(entries[0].local_only) << key;
  }
}

// Each HTTP command refers to a scope by number, and the five scopes have equal contents. The
// file-system scope hangs on the plugin instead, so all of that plugin's commands share it.
TEST(AccessGrants, HttpCommandsCarryTheirOwnScopes) {
  const std::pair<const char*, int> http[] = {
      {"fetch", 1}, {"fetch_cancel", 2}, {"fetch_send", 3}, {"fetch_read_body", 4}, {"fetch_cancel_body", 5}};
  for (const auto& [command, scope] : http) {
    const auto& entries = grants().allowed_commands.at(command_key("http", command));
    // Must hold before the optional is dereferenced on the next line.
    ASSERT_TRUE(entries[0].scope.has_value()) << command;
    EXPECT_EQ(*entries[0].scope, scope);
    const Scope& s = grants().command_scopes.at(scope);
    ASSERT_EQ(s.allowed.size(), 2u);
    // The nested braces build a JSON object with the single key "url", not an array; the order of
    // the two members is pinned as well.
    EXPECT_EQ(s.allowed[0], nlohmann::json({{"url", "http://*:*"}}));
    EXPECT_EQ(s.allowed[1], nlohmann::json({{"url", "https://*:*"}}));
    EXPECT_TRUE(s.denied.empty());
  }
  // Together with the size of plugin_scopes below, this fails when a scope is added for another
  // command or plugin.
  EXPECT_EQ(grants().command_scopes.size(), 5u);
  const Scope& fs = grants().plugin_scopes.at("fs");
  ASSERT_EQ(fs.allowed.size(), 2u);
  EXPECT_EQ(fs.allowed[0], nlohmann::json({{"path", "$HOME"}}));
  EXPECT_EQ(fs.allowed[1], nlohmann::json({{"path", "$HOME/**"}}));
  EXPECT_EQ(grants().plugin_scopes.size(), 1u);
}

// One call and whether it must be granted.
struct GrantCase {
  const char* plugin;
  const char* command;
  const char* window;
  CallOrigin origin;
  bool allowed;
};

TEST(GrantChecker, CommandTimesWindowTimesOrigin) {
  // The refused rows vary one thing at a time: the command, its letter case, the window label or
  // the origin. "Main" and "main2" fail because the pattern "main" has to cover the whole label
  // with the same case.
  const GrantCase cases[] = {
      // What the page uses.
      {"dialog", "open", "main", CallOrigin::local, true},
      {"fs", "exists", "main", CallOrigin::local, true},
      {"fs", "read_dir", "main", CallOrigin::local, true},
      {"fs", "read_file", "main", CallOrigin::local, true},
      {"http", "fetch", "main", CallOrigin::local, true},
      {"http", "fetch_cancel_body", "main", CallOrigin::local, true},
      {"process", "restart", "main", CallOrigin::local, true},
      {"resources", "close", "main", CallOrigin::local, true},
      {"updater", "download_and_install", "main", CallOrigin::local, true},
      {"shell", "open", "main", CallOrigin::local, true},
      {"credentials", "set", "main", CallOrigin::local, true},
      // Granted though the page never writes.
      {"fs", "write_file", "main", CallOrigin::local, true},
      {"fs", "rename", "main", CallOrigin::local, true},
      {"fs", "remove", "main", CallOrigin::local, true},
      // Not granted at all.
      {"process", "exit", "main", CallOrigin::local, false},
      {"shell", "execute", "main", CallOrigin::local, false},
      {"shell", "spawn", "main", CallOrigin::local, false},
      {"shell", "kill", "main", CallOrigin::local, false},
      {"shell", "stdin_write", "main", CallOrigin::local, false},
      {"window", "close", "main", CallOrigin::local, false},
      {"webview", "create_webview_window", "main", CallOrigin::local, false},
      {"nosuch", "thing", "main", CallOrigin::local, false},
      {"fs", "READ_FILE", "main", CallOrigin::local, false},
      // Another window, or a page from elsewhere, holds nothing.
      {"fs", "read_file", "second", CallOrigin::local, false},
      {"fs", "read_file", "Main", CallOrigin::local, false},
      {"fs", "read_file", "main2", CallOrigin::local, false},
      {"fs", "read_file", "main", CallOrigin::remote, false},
      {"http", "fetch", "main", CallOrigin::remote, false},
  };
  for (const auto& c : cases) {
    auto decision = check_grant(grants(), c.plugin, c.command, c.window, c.origin);
    EXPECT_EQ(decision.allowed, c.allowed) << c.plugin << "|" << c.command << " from " << c.window;
    if (!c.allowed) {
      // Only the key is looked for, so the rest of the refusal text may change without breaking
      // the test.
      EXPECT_NE(decision.refusal.find(std::string("plugin:") + c.plugin + "|" + c.command), std::string::npos)
          << decision.refusal;
      // A refused call must hand over no scopes, even where the plugin has one, as with "fs" from
      // the window "second".
      EXPECT_TRUE(decision.scopes.empty());
    }
  }
}

// Covers the three shapes of a granted call: a command scope only ("http"), a plugin scope only
// ("fs") and neither ("dialog"). Neither kind is needed for the grant itself.
TEST(GrantChecker, HandsTheCommandScopeAndThePluginScope) {
  auto fetch = check_grant(grants(), "http", "fetch_send", "main", CallOrigin::local);
  ASSERT_TRUE(fetch.allowed);
  ASSERT_EQ(fetch.scopes.size(), 1u);
  EXPECT_EQ(fetch.scopes[0].allowed[1], nlohmann::json({{"url", "https://*:*"}}));

  auto read = check_grant(grants(), "fs", "read_file", "main", CallOrigin::local);
  ASSERT_TRUE(read.allowed);
  ASSERT_EQ(read.scopes.size(), 1u);
  EXPECT_EQ(read.scopes[0].allowed[0], nlohmann::json({{"path", "$HOME"}}));

  auto open = check_grant(grants(), "dialog", "open", "main", CallOrigin::local);
  ASSERT_TRUE(open.allowed);
  EXPECT_TRUE(open.scopes.empty());
}

// "remove" is both allowed for "*" and denied for "ma?n", so the window label alone settles it:
// "other" misses the denied pattern and is granted, while "main" fits it with '?' standing for "i"
// and is refused.
TEST(GrantChecker, DeniedEntriesWinAndWindowPatternsAreWildcards) {
  AccessGrants custom;
  GrantEntry any_window;
  any_window.windows = {"*"};
  custom.allowed_commands[command_key("fs", "remove")] = {any_window};
  custom.allowed_commands[command_key("fs", "exists")] = {any_window};
  GrantEntry deny_main;
  deny_main.windows = {"ma?n"};
  custom.denied_commands[command_key("fs", "remove")] = {deny_main};

  EXPECT_TRUE(check_grant(custom, "fs", "exists", "other", CallOrigin::local).allowed);
  EXPECT_TRUE(check_grant(custom, "fs", "remove", "other", CallOrigin::local).allowed);
  EXPECT_FALSE(check_grant(custom, "fs", "remove", "main", CallOrigin::local).allowed);
  // A grant entry that is not local-only also serves a remote page.
  custom.allowed_commands[command_key("fs", "exists")][0].local_only = false;
  EXPECT_TRUE(check_grant(custom, "fs", "exists", "main", CallOrigin::remote).allowed);
}

}  // namespace
}  // namespace pacewise::config
