// Work folders of processes that ended, told from those in use by the lock their process holds.
#include "os/folder_locks.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using pacewise::testing::TempFolder;
using pacewise::testing::write_file;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder whose lock file a process holds while it lives.
void MakeLockedFolder(const fs::path& folder, os::FolderLock* lock) {
  fs::create_directory(folder);
  ASSERT_EQ(lock->Take(folder.string()), 0);
}

TEST(FolderLocks, OnlyFoldersOfEndedProcessesGoAndNoLinkIsFollowed) {
  TempFolder outside;
  TempFolder tmp;
  write_file(outside / "keep", "kept");
  // Held by this process: in use.
  os::FolderLock live;
  MakeLockedFolder(tmp / "live", &live);
  // Locked by a child that then ended without a word (as a killed process does).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    os::FolderLock lock;
    fs::create_directories(tmp / "dead/inner");
    if (lock.Take((tmp / "dead").string()) != 0) ::_exit(1);
    std::ofstream(tmp / "dead/inner/001.tmp") << "x";
    ::symlink((outside.path()).c_str(), (tmp / "dead/link").c_str());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::create_directory(tmp / "unlocked");
  fs::create_directory_symlink(tmp / "dead", tmp / "linked");

  EXPECT_FALSE(os::RemoveFolderIfLeftBehind(tmp.path().string(), "live"));
  EXPECT_FALSE(os::RemoveFolderIfLeftBehind(tmp.path().string(), "unlocked"));
  EXPECT_FALSE(os::RemoveFolderIfLeftBehind(tmp.path().string(), "linked"));
  EXPECT_TRUE(os::RemoveFolderIfLeftBehind(tmp.path().string(), "dead"));
  EXPECT_TRUE(fs::exists(tmp / "live"));
  EXPECT_TRUE(fs::exists(tmp / "unlocked"));
  EXPECT_FALSE(fs::exists(tmp / "dead"));
  EXPECT_EQ(Contents(outside / "keep"), "kept");
  // Released, the same folder counts as left behind.
  live.Release();
  EXPECT_TRUE(os::RemoveFolderIfLeftBehind(tmp.path().string(), "live"));
}

}  // namespace
