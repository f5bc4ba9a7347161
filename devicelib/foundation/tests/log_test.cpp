/*
 * Checks that logging stays off for the modules and levels tried, and that a dropped message costs
 * no formatting. The level table is one process-wide object made on first use, which the threaded
 * test checks by address.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/process/first_use_objects.h"

namespace {

// Ids past the 100 table entries must be answered without indexing the table.
TEST(Log, EveryModuleAndLevelIsDisabledIncludingModulesBeyondTheTable) {
  for (uint32_t module : {0u, 11u, 12u, 32u, 99u, 100u, 111u, 4000000000u})
    for (int32_t level = 0; level < 8; ++level) EXPECT_FALSE(LogIsEnabled(module, level));
}

TEST(Log, MessagesAreDroppedWithoutFormattingOrTouchingFiles) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A format that would crash if it were ever formatted: %s with no argument behind it.
  for (uint32_t module = 0; module < 100; module += 11)
    for (int32_t level = 0; level < 8; ++level)
      LogMessage(module, level, nullptr, __LINE__, "LogTest::Drop", u"%s %s %d");
  DEVICELIB_LOG(kLogModuleFileSystem, kLogError, "LogTest::Macro", u"%s", u"never built");
  EXPECT_TRUE(LogGetFilePath().empty());
}

// Uses a local table, leaving the shared one alone. The first name wins, and index 100 lies just
// past the end, so it must be ignored.
TEST(Log, ModuleNamesAreSetOnce) {
  LogLevelTableRecord table;
  LogSetModuleName(table, "first", 5);
  LogSetModuleName(table, "second", 5);
  LogSetModuleName(table, "beyond", 100);
  EXPECT_STREQ(table.moduleNames[5], "first");
}

TEST(Log, ConcurrentFirstCallersShareOneTable) {
  std::vector<std::thread> threads;
  std::vector<const LogLevelTableRecord*> seen(16);
  std::atomic<bool> go{false};
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // Each thread writes its own preallocated element, so no lock is needed.
      seen[i] = &LogLevelTable();
    });
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const LogLevelTableRecord*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_TRUE(AliveFirstUseObjects() & static_cast<uint32_t>(FirstUseObject::LogLevelTable));
}

TEST(Log, LastErrorTextNamesTheErrorWithItsLineBreak) {
  // Set right before the call, since other library calls may change errno.
  errno = ENOENT;
  const std::u16string text = LastErrorText();
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
}

}  // namespace
