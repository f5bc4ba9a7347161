/*
 * Checks that BridgeRouter takes a command to the program's dispatcher or to a plugin, and that
 * answer_once lets a single answer through. The fixture builds a router over the grants of an app
 * context and two recording plugins, and its call helper sends a command with a probe as the
 * reply. The tests read the probe for what the caller was told, and the plugins' records for what
 * got past the grant check.
 */
#include "shell/bridge_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "common/testing/reply_probe.h"
#include "config/app_context.h"
#include "lib/dispatch_app_command.h"
#include "shell/answer_once.h"

namespace pacewise::shell {
namespace {

using pacewise::testing::ReplyProbe;

// Stands in for a real plugin: records what the shell hands it and answers null.
class FakeRecordingPlugin final : public Plugin {
 public:
  explicit FakeRecordingPlugin(const char* name) : name_(name) {}
  const char* name() const override { return name_; }
  void setup(ShellServices&) override {}
  void handle(PluginCall call) override {
    calls.push_back({call.command, call.args, call.scopes});
    // Answers before handle returns, so a test can look at its probe right after the call.
    call.reply.resolve("null");
  }
  // The command is the part after the bar: "plugin:fs|read_file" is recorded as "read_file".
  struct Seen {
    std::string command;
    nlohmann::json args;
    std::vector<Scope> scopes;
  };
  std::vector<Seen> calls;

 private:
  const char* name_;
};

class BridgeRouterTest : public ::testing::Test {
 protected:
  BridgeRouterTest() : context_(config::app_context({})) {
    auto fs = std::make_unique<FakeRecordingPlugin>("fs");
    auto http = std::make_unique<FakeRecordingPlugin>("http");
    // The plain pointers are taken before the moves below empty the unique_ptrs. The plugins
    // themselves are then owned through plugins_.
    fs_ = fs.get();
    http_ = http.get();
    plugins_.push_back(std::move(fs));
    plugins_.push_back(std::move(http));
    router_ = std::make_unique<BridgeRouter>(context_.grants, "main", plugins_, dispatch_app_command, [] {
      return std::optional<std::filesystem::path>("/opt/pacewise");
    });
  }

  void call(const std::string& cmd, nlohmann::json args, ReplyProbe& probe,
            config::CallOrigin origin = config::CallOrigin::local) {
    // If the router let go of the reply without using it, the probe would get the rejection
    // "unanswered" instead of nothing.
    router_->route(cmd, std::move(args), origin, answer_once(probe.reply(), "unanswered"));
  }

  config::AppContext context_;
  std::vector<std::shared_ptr<Plugin>> plugins_;
  // Not owning: these point at the plugins in plugins_, so that tests can read their records.
  FakeRecordingPlugin* fs_;
  FakeRecordingPlugin* http_;
  std::unique_ptr<BridgeRouter> router_;
};

TEST_F(BridgeRouterTest, ProgramCommandsNeedNoGrant) {
  ReplyProbe probe;
  call("is_fof_supported", nlohmann::json::object(), probe);
  ASSERT_EQ(probe.count(), 1);
  EXPECT_TRUE(probe.resolved());
  EXPECT_EQ(probe.text(), "true");
}

// Names must match exactly: a capital letter or a trailing space makes another name. "plugin:fs"
// has no bar and so names no plugin command, and "plugin:window|title" asks for a plugin the
// fixture does not have.
TEST_F(BridgeRouterTest, UnknownNamesAreRejectedAsNotFound) {
  for (const char* name :
       {"Is_fof_supported", "is_fof_supported ", "nope", "", "plugin:fs", "plugin:window|title"}) {
    ReplyProbe probe;
    call(name, {}, probe);
    ASSERT_EQ(probe.count(), 1) << name;
    EXPECT_FALSE(probe.resolved());
    EXPECT_EQ(probe.text(), std::string("command ") + name + " not found");
  }
}

TEST_F(BridgeRouterTest, PluginCommandsPassTheGrantCheckWithTheirScopes) {
  ReplyProbe read;
  call("plugin:fs|read_file", {{"path", "/home/u/a.vbo"}}, read);
  EXPECT_TRUE(read.resolved());
  ASSERT_EQ(fs_->calls.size(), 1u);
  EXPECT_EQ(fs_->calls[0].command, "read_file");
  EXPECT_EQ(fs_->calls[0].args, nlohmann::json({{"path", "/home/u/a.vbo"}}));
  // An assertion that stops the test, because the next line indexes the scopes.
  ASSERT_EQ(fs_->calls[0].scopes.size(), 1u);
  // The pattern reaches the plugin with $HOME still unexpanded. The index ties this check to the
  // order of the granted entries.
  EXPECT_EQ(fs_->calls[0].scopes[0].allowed[1], nlohmann::json({{"path", "$HOME/**"}}));

  ReplyProbe fetch;
  call("plugin:http|fetch", {{"clientConfig", {{"url", "https://a.example/"}}}}, fetch);
  EXPECT_TRUE(fetch.resolved());
  ASSERT_EQ(http_->calls.size(), 1u);
  ASSERT_EQ(http_->calls[0].scopes.size(), 1u);
  EXPECT_EQ(http_->calls[0].scopes[0].allowed[0], nlohmann::json({{"url", "http://*:*"}}));
}

// The grant covers the exact command name, so "READ_FILE" and "read_file " are refused although
// "read_file" is granted. The caller still gets one answer, and the plugin's empty record shows
// that the refusal came before it.
TEST_F(BridgeRouterTest, CallsWithoutAGrantNeverReachThePlugin) {
  for (const char* cmd :
       {"plugin:fs|READ_FILE", "plugin:process|exit", "plugin:shell|execute", "plugin:fs|read_file "}) {
    ReplyProbe probe;
    call(cmd, {}, probe);
    ASSERT_EQ(probe.count(), 1) << cmd;
    EXPECT_FALSE(probe.resolved());
    EXPECT_NE(probe.text().find("not allowed"), std::string::npos) << probe.text();
  }
  EXPECT_TRUE(fs_->calls.empty());
}

// The origin outweighs everything else: a remote page is refused a granted plugin command and also
// is_fof_supported, which needs no grant from a local page.
TEST_F(BridgeRouterTest, APageFromElsewhereGetsNothing) {
  for (const char* cmd : {"plugin:fs|read_file", "is_fof_supported", "parse_fof_file"}) {
    ReplyProbe probe;
    call(cmd, {{"filePath", "/etc/passwd"}}, probe, config::CallOrigin::remote);
    ASSERT_EQ(probe.count(), 1) << cmd;
    EXPECT_FALSE(probe.resolved());
    EXPECT_NE(probe.text().find("not allowed"), std::string::npos) << probe.text();
  }
  EXPECT_TRUE(fs_->calls.empty());
}

// The router has to hold its own share of the grants and plugins. If it kept references to the
// builders' objects, the route call below would read destroyed ones.
TEST(BridgeRouter, KeepsWhatItRoutesToAfterItsBuildersAreGone) {
  std::unique_ptr<BridgeRouter> router;
  FakeRecordingPlugin* fs = nullptr;
  {
    auto context = config::app_context({});
    std::vector<std::shared_ptr<Plugin>> plugins;
    auto plugin = std::make_shared<FakeRecordingPlugin>("fs");
    // Stays valid after the block only because the router shares ownership of the plugin.
    fs = plugin.get();
    plugins.push_back(std::move(plugin));
    // The dispatcher can be null here, as the only command routed is a plugin's.
    router = std::make_unique<BridgeRouter>(context.grants, "main", plugins, nullptr,
                                            [] { return std::optional<std::filesystem::path>(); });
  }  // the context's grants and the plugin list end here
  ReplyProbe probe;
  router->route("plugin:fs|read_file", {{"path", "/home/u/a.vbo"}}, config::CallOrigin::local,
                answer_once(probe.reply(), "unanswered"));
  EXPECT_TRUE(probe.resolved()) << probe.text();
  ASSERT_EQ(fs->calls.size(), 1u);
  EXPECT_EQ(fs->calls[0].scopes.size(), 1u);
}

TEST(AnswerOnce, OnlyTheFirstAnswerGoesThroughAndADroppedCallIsRejected) {
  ReplyProbe probe;
  {
    CommandReply reply = answer_once(probe.reply(), "dropped");
    // Copies share one state: the answer given through the copy uses up the original too, so both
    // later answers are ignored.
    CommandReply copy = reply;
    copy.resolve("1");
    reply.reject("late");
    reply.resolve("2");
  }
  // Read after both copies are gone, so it also shows that dropping an answered reply adds no
  // rejection.
  EXPECT_EQ(probe.count(), 1);
  EXPECT_EQ(probe.text(), "1");

  ReplyProbe dropped;
  { CommandReply reply = answer_once(dropped.reply(), "command x ended without an answer"); }
  ASSERT_EQ(dropped.count(), 1);
  EXPECT_FALSE(dropped.resolved());
  EXPECT_EQ(dropped.text(), "command x ended without an answer");
}

// Threads 1 and 3 resolve while 0 and 2 reject. Any of them may win, so only the number of answers
// is checked.
TEST(AnswerOnce, RacingThreadsGiveExactlyOneAnswer) {
  for (int round = 0; round < 50; ++round) {
    ReplyProbe probe;
    CommandReply reply = answer_once(probe.reply(), "dropped");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // Each thread captures its own copy of the reply, and all the copies compete for the same
      // single answer.
      threads.emplace_back([reply, t] {
        if (t % 2)
          reply.resolve(std::to_string(t));
        else
          reply.reject("e" + std::to_string(t));
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(probe.count(), 1);
  }
}

}  // namespace
}  // namespace pacewise::shell
