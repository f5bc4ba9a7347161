/*
 * Runs the descriptor and folder helpers against real files in a temporary folder. The helpers
 * report 0 or an error number and hand an opened file back through a UniqueFd, so the tests
 * compare the result with the descriptor's state and with what is left on disk.
 */
#include "platform/file_descriptors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/tests/temp_folder.h"
#include "platform/native_paths.h"
#include "platform/wide_files.h"

namespace {

TEST(RegularFiles, OnlyRegularFilesOpenAndNothingWaits) {
  TempFolder tmp;
  std::ofstream(tmp / "file") << "data";
  // No writer ever opens this fifo, so a plain blocking open for reading would hang the test here
  // instead of failing it.
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(tmp / "folder");
  std::filesystem::create_symlink(tmp / "file", tmp / "link");
  struct Case {
    std::string path;
    int expected;
  };
  // A link is followed to its target. The empty path expects EINVAL, although a plain POSIX open
  // would report ENOENT for it.
  for (const Case& c :
       {Case{tmp / "file", 0}, Case{tmp / "link", 0}, Case{tmp / "fifo", platform::kNotARegularFile},
        Case{tmp / "folder", platform::kNotARegularFile}, Case{"/dev/null", platform::kNotARegularFile},
        Case{tmp / "missing", ENOENT}, Case{"", EINVAL}}) {
    platform::UniqueFd fd;
    EXPECT_EQ(platform::OpenRegularFileForReading(c.path, &fd), c.expected) << c.path;
    EXPECT_EQ(static_cast<bool>(fd), c.expected == 0) << c.path;
  }
  platform::UniqueFd fd;
  ASSERT_EQ(platform::OpenRegularFileForReading(tmp / "file", &fd), 0);
  char buffer[8];
  int error = 0;
  // The 8-byte buffer exceeds the 4-byte file, so the first read is short and the second returns 0
  // for end of file.
  EXPECT_EQ(platform::ReadSome(fd.Get(), buffer, sizeof buffer, &error), 4);
  EXPECT_EQ(platform::ReadSome(fd.Get(), buffer, sizeof buffer, &error), 0);
  EXPECT_EQ(platform::DescriptorFileLength(fd.Get()), 4);
  EXPECT_GT(platform::FreeSpaceOf(fd.Get()), 0);
}

TEST(RegularFiles, NewFilesNeverReplaceOldOnes) {
  TempFolder tmp;
  platform::UniqueFd fd;
  ASSERT_EQ(platform::CreateNewFile(tmp / "new", &fd), 0);
  ASSERT_EQ(platform::WriteAll(fd.Get(), "abc", 3), 0);
  EXPECT_EQ(fd.Reset(), 0);
  EXPECT_EQ(platform::CreateNewFile(tmp / "new", &fd), EEXIST);
  // Still 3 bytes: the refused creation did not truncate the file.
  EXPECT_EQ(std::filesystem::file_size(tmp / "new"), 3u);
  EXPECT_EQ(platform::RemoveFileAt(tmp / "new"), 0);
  EXPECT_EQ(platform::RemoveFileAt(tmp / "new"), ENOENT);
}

TEST(FolderTrees, RemovalTakesEverythingBelowAndFollowsNoLink) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp / "work/inner/deeper");
  std::ofstream(tmp / "work/inner/deeper/store.tmp") << "x";
  std::filesystem::create_directory(tmp / "outside");
  std::ofstream(tmp / "outside/keep") << "kept";
  // Removal must delete this link itself; following it would take outside/keep as well.
  std::filesystem::create_directory_symlink(tmp / "outside", tmp / "work/link");
  EXPECT_EQ(platform::RemoveFolderTree(platform::WidePath(tmp / "work/")), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp / "work"));
  EXPECT_TRUE(std::filesystem::exists(tmp / "outside/keep"));
  EXPECT_EQ(platform::RemoveFolderTree(platform::WidePath(tmp / "work")), ENOENT);
}

}  // namespace
