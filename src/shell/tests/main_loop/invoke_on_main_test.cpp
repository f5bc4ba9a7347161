#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "common/testing/reply_probe.h"
#include "config/app_context.h"
#include "shell/webview_parts.h"

namespace pacewise::shell {
namespace {

// Runs the default context's loop until `body` (called from inside it) has quit it.
template <typename Body>
void inside_the_loop(Body body) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  struct Call {
    Body& body;
    GMainLoop* loop;
  } call{body, loop};
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* c = static_cast<Call*>(data);
        c->body();
        g_main_loop_quit(c->loop);
        return G_SOURCE_REMOVE;
      },
      &call);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

TEST(InvokeOnMain, OnTheLoopsThreadTheJobRunsAtOnce) {
  bool ran = false;
  inside_the_loop([&] {
    invoke_on_main([&] { ran = true; });
    EXPECT_TRUE(ran);
  });
}

TEST(InvokeOnMain, FromAWorkerTheJobWaitsForTheLoopEvenWhenNoLoopRuns) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  // No loop runs here, as after the window has closed: the worker must not run the job itself.
  std::thread worker([&] { invoke_on_main([&] { ran_on = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ran_on, std::thread::id());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(ran_on, main_thread);
}

// Stands in for a plugin with threads of its own: says when it has ended, and answers null.
class FakeEndingPlugin final : public Plugin {
 public:
  explicit FakeEndingPlugin(bool& ended) : ended_(ended) {}
  ~FakeEndingPlugin() override { ended_ = true; }
  const char* name() const override { return "fs"; }
  void setup(ShellServices&) override {}
  void handle(PluginCall call) override { call.reply.resolve("null"); }

 private:
  bool& ended_;
};

// A call read off the bridge just before the window closed, routed from the reader's thread.
void route_from_a_worker(const std::shared_ptr<const BridgeRouter>& router, CommandReply reply) {
  std::thread worker([&] {
    route_on_main(router, BridgeMessage{"plugin:fs|exists", {{"path", "/tmp"}}}, config::CallOrigin::local,
                  std::move(reply));
  });
  worker.join();
}

std::shared_ptr<const BridgeRouter> router_with(bool& ended) {
  const config::AppContext context = config::app_context({});
  return std::make_shared<const BridgeRouter>(
      context.grants, "main", std::vector<std::shared_ptr<Plugin>>{std::make_shared<FakeEndingPlugin>(ended)},
      [](CommandCall) { return false; }, [] { return std::optional<std::filesystem::path>(); });
}

TEST(RouteOnMain, AQueuedCallReachesItsPluginOnceTheLoopRuns) {
  bool ended = false;
  auto router = router_with(ended);
  pacewise::testing::ReplyProbe probe;
  route_from_a_worker(router, probe.reply());
  EXPECT_EQ(probe.count(), 0);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ASSERT_EQ(probe.count(), 1);
  EXPECT_TRUE(probe.resolved());
  EXPECT_EQ(probe.text(), "null");
}

TEST(RouteOnMain, ACallStillQueuedWhenTheWindowClosesKeepsNoPluginAlive) {
  bool ended = false;
  auto router = router_with(ended);
  pacewise::testing::ReplyProbe probe;
  route_from_a_worker(router, probe.reply());
  // The window has closed: the program lets go of its router, the queued job never runs.
  router.reset();
  EXPECT_TRUE(ended);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ASSERT_EQ(probe.count(), 1);
  EXPECT_FALSE(probe.resolved());
  EXPECT_EQ(probe.text(), "command plugin:fs|exists ended without an answer");
}

}  // namespace
}  // namespace pacewise::shell
