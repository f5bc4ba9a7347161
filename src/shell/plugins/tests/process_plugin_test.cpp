/*
 * Checks the process plugin's restart from outside, then that other commands are refused. A forked
 * child becomes the probe program, which restarts itself and leaves its findings in files for the
 * parent to compare.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/temp_folder.h"

namespace pacewise::shell {
namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ProcessPlugin, RestartRunsTheProgramAgainWithItsArgumentsAndNoOldDescriptors) {
  testing::TempFolder temp;
  const auto state = temp.path() / "state";
  const auto output = temp.path() / "stdout";
  // The restart replaces the running program, so it needs a process other than the test runner.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("RESTART_PROBE_STATE", state.c_str(), 1);
    freopen(output.c_str(), "w", stdout);
    // The space and the empty argument would show up any joining or splitting on the way.
    execl(RESTART_PROBE, RESTART_PROBE, "one arg", "--two", "", static_cast<char*>(nullptr));
    // Reached when execl fails; _exit keeps the child from running the test runner's exit
    // handlers.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // The probe exits with 2 if the restart returned and 3 if it got no state path.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run after the restart ends normally";
  EXPECT_EQ(slurp(temp.path() / "state.second"), "same-args fd-closed\n");
  // The probe never flushes the tail itself, so finding it shows that the restart did.
  EXPECT_EQ(slurp(output), "first run output that must not be lost (buffered tail)");
}

TEST(ProcessPlugin, OffersRestartOnly) {
  auto plugin = make_process_plugin();
  for (const char* command : {"exit", "kill", "spawn"}) {
    auto o = testing::call_plugin(*plugin, command, {{"code", 0}});
    EXPECT_FALSE(o.resolved);
    EXPECT_EQ(o.text, std::string("command process|") + command + " not found");
  }
}

}  // namespace
}  // namespace pacewise::shell
