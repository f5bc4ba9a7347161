/*
 * Runs the descriptor helpers against real entries in a temporary folder: files, links, FIFOs,
 * folders and a device. The helpers answer 0 or an error code, and what they left on disk is then
 * looked up by path through the standard library, so that no helper vouches for itself. The last
 * test does the same for the removal of a folder tree.
 */
#include "os/file_descriptors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "os/native_paths.h"
#include "os/wide_files.h"
#include "testing/temp_folder.h"

namespace {

using pacewise::testing::TempFolder;

// The FIFO has no writer, so an open that waited for one would hang here instead of failing. A
// link to a regular file is followed, unlike in the append test below.
TEST(RegularFiles, OnlyRegularFilesOpenAndNothingWaits) {
  TempFolder tmp;
  std::ofstream(tmp / "file") << "data";
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(tmp / "folder");
  std::filesystem::create_symlink(tmp / "file", tmp / "link");
  struct Case {
    std::string path;
    int expected;
  };
  for (const Case& c :
       {Case{tmp / "file", 0}, Case{tmp / "link", 0}, Case{tmp / "fifo", os::kNotARegularFile},
        Case{tmp / "folder", os::kNotARegularFile}, Case{"/dev/null", os::kNotARegularFile},
        Case{tmp / "missing", ENOENT}, Case{"", EINVAL}}) {
    os::UniqueFd fd;
    EXPECT_EQ(os::OpenRegularFileForReading(c.path, &fd), c.expected) << c.path;
    // The descriptor is filled exactly when the code is 0.
    EXPECT_EQ(static_cast<bool>(fd), c.expected == 0) << c.path;
  }
  os::UniqueFd fd;
  ASSERT_EQ(os::OpenRegularFileForReading(tmp / "file", &fd), 0);
  char buffer[8];
  int error = 0;
  EXPECT_EQ(os::ReadSome(fd.Get(), buffer, sizeof buffer, &error), 4);
  // The first read took all four bytes, fewer than the buffer holds; the end of the file then
  // answers 0 and is no error.
  EXPECT_EQ(os::ReadSome(fd.Get(), buffer, sizeof buffer, &error), 0);
  EXPECT_EQ(os::DescriptorFileLength(fd.Get()), 4);
  EXPECT_GT(os::FreeSpaceOf(fd.Get()), 0);
}

TEST(RegularFiles, NewFilesNeverReplaceOldOnes) {
  TempFolder tmp;
  os::UniqueFd fd;
  ASSERT_EQ(os::CreateNewFile(tmp / "new", &fd), 0);
  ASSERT_EQ(os::WriteAll(fd.Get(), "abc", 3), 0);
  EXPECT_EQ(fd.Reset(), 0);
  EXPECT_EQ(os::CreateNewFile(tmp / "new", &fd), EEXIST);
  // Still the three bytes of "abc": the refused create did not truncate the file.
  EXPECT_EQ(std::filesystem::file_size(tmp / "new"), 3u);
  EXPECT_EQ(os::RemoveFileAt(tmp / "new"), 0);
  EXPECT_EQ(os::RemoveFileAt(tmp / "new"), ENOENT);
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RegularFiles, OutputsAreAppendedButNeverThroughALink) {
  TempFolder tmp;
  std::ofstream(tmp / "file") << "data";
  std::ofstream(tmp / "target") << "keep";
  std::filesystem::create_symlink(tmp / "target", tmp / "link");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  // Each call opens the file anew, so the byte must land at the end by itself: written at offset 0
  // it would give "+ata", not "data+".
  auto append = [](const std::string& path, bool create) {
    os::UniqueFd fd;
    const int rc = os::OpenForAppending(path, create, &fd);
    if (rc == 0) os::WriteAll(fd.Get(), "+", 1);
    return rc;
  };
  EXPECT_EQ(append(tmp / "file", false), 0);
  EXPECT_EQ(Contents(tmp / "file"), "data+");
  EXPECT_EQ(append(tmp / "missing", false), ENOENT);
  EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
  EXPECT_EQ(append(tmp / "made", true), 0);
  EXPECT_EQ(append(tmp / "made", true), 0);
  EXPECT_EQ(Contents(tmp / "made"), "++");
  EXPECT_EQ(append(tmp / "link", true), ELOOP);
  // A FIFO without a reader is refused by the open itself (ENXIO), one with a reader by its type.
  EXPECT_NE(append(tmp / "fifo", true), 0);
}

TEST(FolderTrees, RemovalTakesEverythingBelowAndFollowsNoLink) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp / "work/inner/deeper");
  std::ofstream(tmp / "work/inner/deeper/store.tmp") << "x";
  std::filesystem::create_directory(tmp / "outside");
  std::ofstream(tmp / "outside/keep") << "kept";
  // This link sits inside the tree and leads out of it: a removal that followed it would delete
  // outside/keep.
  std::filesystem::create_directory_symlink(tmp / "outside", tmp / "work/link");
  EXPECT_EQ(os::RemoveFolderTree(os::WidePath(tmp / "work/")), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp / "work"));
  EXPECT_TRUE(std::filesystem::exists(tmp / "outside/keep"));
  EXPECT_EQ(os::RemoveFolderTree(os::WidePath(tmp / "work")), ENOENT);
}

}  // namespace
