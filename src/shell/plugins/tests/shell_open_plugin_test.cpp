/*
 * Checks which addresses the shell plugin agrees to open and what happens when it opens one. The
 * first tests call the address check directly with short and very long targets. The fixture then
 * sets up a private desktop whose web handler is a recording script, sends commands to the plugin
 * while turning the GLib main loop, and reads back what the script was started with.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "common/shell_open_pattern.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/shell_open_target.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/temp_folder.h"
#include "shell/plugins/tests/test_shell_services.h"

namespace pacewise::shell {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::ReplyProbe;

TEST(ShellOpenTarget, AcceptsOnlyMailTelephoneAndWebAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/path?q=1", true},
      {"http://localhost:8080/", true},
      {"https://a.b", true},
      {"mailto:coach@example.com", true},
      {"tel:0123456", true},
      {"https://x", false},  // one word character and nothing after it
      {"mailto:a", false},
      {"tel:+441234", false},  // the pattern wants a word character first
      {"https:///etc/passwd", false},
      {"https://-evil", false},
      {"HTTPS://example.com", false},  // the scheme is matched as written
      {"file:///etc/passwd", false},
      {"/home/user/file.txt", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {" https://example.com", false},
      {"xhttps://example.com", false},
      {"https://\xc3\xa9t\xc3\xa9.example", false},  // a non-ASCII letter is no \w here
      {"", false},
      {"https://a\n", false},
      {"https://ab\nc", false},
      {"https://a\rb", false},
  };
  for (const auto& [target, allowed] : cases) EXPECT_EQ(shell_open_target_allowed(target), allowed) << target;
}

TEST(ShellOpenTarget, LongTargetsAreRefusedWithoutRecursion) {
  // 100,000 characters overflowed the stack of a regex engine.
  EXPECT_FALSE(shell_open_target_allowed("https://" + std::string(100000, 'a')));
  EXPECT_FALSE(shell_open_target_allowed("https://a" + std::string(100000, '/')));
  const std::string longest = "https://" + std::string(kMaxShellOpenTargetLength - 8, 'a');
  EXPECT_TRUE(shell_open_target_allowed(longest));
  EXPECT_FALSE(shell_open_target_allowed(longest + "a"));
}

// A private desktop environment whose default handler for web addresses is a script that
// records the arguments it was started with, so a launch can be seen without a browser.
class ShellOpenPluginTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the fixture. GLib reads the XDG variables once and keeps
  // the result, so they must be set before anything in the process asks GIO for applications.
  static void SetUpTestSuite() {
    root_ = new testing::TempFolder;
    const fs::path data = root_->path() / "data", config = root_->path() / "config";
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    const fs::path script = root_->path() / "record-open.sh";
    // Writes one line per argument to a temporary name and then renames it, so opened() never
    // reads a half-written file.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                          << (root_->path() / "opened.txt").string() << ".tmp\"\nmv \""
                          << (root_->path() / "opened.txt").string() << ".tmp\" \""
                          << (root_->path() / "opened.txt").string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    // The entry claims http, https and mailto but not tel, which leaves tel: addresses without a
    // handler.
    std::ofstream(data / "applications" / "pacewise-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=pacewise-test-browser.desktop\n"
        << "x-scheme-handler/http=pacewise-test-browser.desktop\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The system folders point to places that are not created here, so applications installed on
    // the machine cannot be chosen.
    setenv("XDG_DATA_DIRS", (root_->path() / "no-system-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_->path() / "no-system-config").c_str(), 1);
    // An address GIO cannot connect to, so a launch is not passed to services of a real session.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  static void TearDownTestSuite() { delete root_; }

  // Turns the default main context by hand, because GIO delivers asynchronous results there and a
  // plain blocking wait would keep them from arriving. Gives up after about 1000 rounds of 5 ms,
  // or 5 seconds.
  Outcome open(const std::string& target) {
    ReplyProbe probe;
    plugin_->handle(PluginCall{"open", {{"path", target}}, {}, probe.reply()});
    for (int i = 0; i < 1000 && !probe.settled(); ++i)
      g_main_context_iteration(nullptr, FALSE), g_usleep(5000);
    auto outcome = probe.wait(std::chrono::milliseconds(1));
    return outcome ? *outcome : Outcome{false, "<no answer>"};
  }
  // The script is a process of its own and may finish after the plugin has answered, so this polls
  // for up to 400 times 10 ms, or 4 seconds. The file is removed afterwards so that the next test
  // does not see an old launch; if none appeared, the content is empty.
  std::string opened() {
    const fs::path file = root_->path() / "opened.txt";
    for (int i = 0; i < 400 && !fs::exists(file); ++i) g_usleep(10000);
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return content;
  }

  static testing::TempFolder* root_;
  testing::TestShellServices services_{"/nonexistent"};
  std::unique_ptr<Plugin> plugin_ = make_shell_open_plugin();
};
testing::TempFolder* ShellOpenPluginTest::root_ = nullptr;

TEST_F(ShellOpenPluginTest, HandsAWebAddressToTheDefaultApplicationAsOneArgument) {
  // Shell syntax in the address stays text: nothing of it runs.
  const std::string target = "https://example.com/a b;touch $(echo pwned)`id`";
  Outcome o = open(target);
  ASSERT_TRUE(o.resolved) << o.text;
  EXPECT_EQ(o.text, "null");
  const std::string got = opened();
  // Must stay beside the next check: for empty content find gives npos and size() - 1 wraps to the
  // same value, so the next check alone would pass.
  EXPECT_NE(got.find("example.com"), std::string::npos) << got;
  // The script ends each argument with a newline, so with a second argument the first newline
  // would come before the last character.
  EXPECT_EQ(got.find('\n'), got.size() - 1) << "exactly one argument: " << got;
  // Where the embedded touch would have left its file, had a shell run it: the working directory.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ShellOpenPluginTest, RefusesOtherTargetsBeforeAnythingStarts) {
  for (const char* target : {"file:///etc/passwd", "/usr/bin/xterm", "mailto:a"}) {
    Outcome o = open(target);
    EXPECT_FALSE(o.resolved);
    EXPECT_EQ(o.text, std::string("refused to open ") + target +
                          ": only mailto:, tel:, http:// and https:// addresses may be opened");
  }
  EXPECT_FALSE(fs::exists(root_->path() / "opened.txt"));
}

TEST_F(ShellOpenPluginTest, ATargetWithoutHandlerFailsWithGiosReason) {
  // This address passes the pattern, so the failure comes from the launch itself.
  Outcome o = open("tel:0123456");
  EXPECT_FALSE(o.resolved);
  // Compares just the plugin's own prefix, as the rest is GIO's wording.
  EXPECT_EQ(o.text.rfind("failed to open tel:0123456: ", 0), 0u) << o.text;
}

TEST_F(ShellOpenPluginTest, OnlyOpenIsACommand) {
  for (const char* command : {"execute", "spawn", "kill", "stdin_write"}) {
    // The blocking helper will do here, since an unknown command is refused without the main loop
    // turning.
    Outcome o = testing::call_plugin(*plugin_, command, {{"program", "sh"}});
    EXPECT_EQ(o.text, std::string("command shell|") + command + " not found");
  }
}

}  // namespace
}  // namespace pacewise::shell
