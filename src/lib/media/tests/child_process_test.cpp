#include "lib/media/child_process.h"

#include <gtest/gtest.h>

#include <future>

namespace pacewise {
namespace {

TEST(ChildProcess, ArgumentsReachTheProgramLiterallyWithoutAShell) {
  ChildProcessResult r = run_child_process({"printf", "%s|%s", "a; rm -rf /nonexistent", "$(id) `x` *"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.standard_output, "a; rm -rf /nonexistent|$(id) `x` *");
}

TEST(ChildProcess, CollectsBothStreamsInFullAndTheExitCode) {
  // Both streams well past a pipe's buffer: reading one after the other would deadlock.
  ChildProcessResult r = run_child_process(
      {"bash", "-c",
       "head -c 300000 /dev/zero | tr '\\0' o; head -c 300000 /dev/zero | tr '\\0' e >&2; exit 3"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.standard_output, std::string(300000, 'o'));
  EXPECT_EQ(r.standard_error, std::string(300000, 'e'));
}

TEST(ChildProcess, StandardInputIsEmpty) {
  ChildProcessResult r = run_child_process({"cat"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.standard_output, "");
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhy) {
  ChildProcessResult r = run_child_process({"/nonexistent/ffmpeg", "-i", "x"});
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.start_error, "No such file or directory");
  r = run_child_process({"pacewise-no-such-program-on-path"});
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.start_error, "No such file or directory");
}

TEST(ChildProcess, TheTimeLimitEndsAHangingProgram) {
  for (bool capture : {true, false}) {
    ChildProcessOptions options;
    options.capture_output = capture;
    options.time_limit = std::chrono::milliseconds(200);
    ChildProcessResult r = run_child_process({"sleep", "30"}, options);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.exit_code, 128 + 9);
  }
}

TEST(ChildProcess, DiscardedOutputAndASignalsEnd) {
  ChildProcessOptions options;
  options.capture_output = false;
  ChildProcessResult r = run_child_process({"bash", "-c", "echo out; echo err >&2; kill -TERM $$"}, options);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 128 + 15);
  EXPECT_EQ(r.standard_output, "");
  EXPECT_EQ(r.standard_error, "");
}

// Ends every child for the rest of the process: the last test of its process (ctest runs each
// test in one of its own).
TEST(ChildProcess, EndingTheProgramEndsItsChildrenAndAnyStartedAfter) {
  auto running = std::async(std::launch::async, [] { return run_child_process({"sleep", "30"}); });
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // Started by now or not, the child is ended: one started after the call ends at once.
  end_child_processes();
  ChildProcessResult r = running.get();
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + 15);
  ChildProcessOptions discarded;
  discarded.capture_output = false;
  EXPECT_EQ(run_child_process({"sleep", "30"}, discarded).exit_code, 128 + 15);
}

}  // namespace
}  // namespace pacewise
