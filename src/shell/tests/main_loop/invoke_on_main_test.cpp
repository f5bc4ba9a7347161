#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace pacewise::shell
