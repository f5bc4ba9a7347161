/*
 * Checks build_context_on_thread from both sides: the callback records its own thread's stack
 * size, name and id in captured locals, which the test compares once the call has returned. The
 * death test lets the callback throw and checks the exit code and the text on stderr.
 */
#include "lib/context_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

namespace pacewise {
namespace {

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::thread::id builder_thread;
  char name[32] = {};
  config::AppContext context = build_context_on_thread([&] {
    pthread_attr_t attr;
    EXPECT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    builder_thread = std::this_thread::get_id();
    return config::app_context({});
  });
  EXPECT_EQ(stack, 8u * 1024u * 1024u);
  EXPECT_STREQ(name, "app-context");
  EXPECT_NE(builder_thread, std::this_thread::get_id());
  EXPECT_EQ(context.main_window().label, "main");
}

TEST(ContextThreadDeathTest, FailingBuildEndsWithExitCode101AndOneLine) {
  // This style runs the test program afresh for the child instead of going on from a bare fork,
  // since the statement works with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      build_context_on_thread([]() -> config::AppContext { throw std::runtime_error("no page files"); }),
      ::testing::ExitedWithCode(101),
      "^pacewise: the generated application context failed during its creation: no page files\n$");
}

}  // namespace
}  // namespace pacewise
