/*
 * Checks the guarded read and the whole-file replacement on real folders. A second temporary
 * folder plays the place that links lead to, and its contents show whether anything was reached
 * through them. Counting a folder's entries afterwards shows whether a temporary file was left
 * behind, which the returned codes alone would not tell.
 */
#include "os/safe_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/tests/support/write_failures.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using pacewise::testing::TempFolder;
using pacewise::testing::write_file;
using Placing = os::ReplacementFile::Placing;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts direct entries only, links included, without following them.
size_t EntryCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OwnFiles, OnlyRegularFilesWithinTheLimitAndNoLinkOutOfTheFolder) {
  TempFolder outside;
  TempFolder tmp;
  fs::create_directory(tmp / "tree");
  write_file(tmp / "tree/file", "data");
  write_file(outside / "secret", "secret");
  ASSERT_EQ(::mkfifo((tmp / "tree/fifo").c_str(), 0600), 0);
  fs::create_directory(tmp / "tree/folder");
  fs::create_symlink(tmp / "tree/file", tmp / "tree/inside");
  fs::create_symlink(outside / "secret", tmp / "tree/outside");
  // Its target would lie outside too, but resolving it fails with ENOENT before the folder is
  // compared, so the answer is kMissing and not kLinkOutside.
  fs::create_symlink(outside / "nothing", tmp / "tree/dangling");
  // One byte over the limit of 100 passed below.
  write_file(tmp / "tree/large", std::string(101, 'x'));
  struct Case {
    const char* name;
    std::string inside;
    os::OwnFileRead expected;
  };
  const std::string tree = (tmp / "tree").string();
  for (const Case& c :
       {Case{"file", tree, os::OwnFileRead::kRead}, Case{"inside", tree, os::OwnFileRead::kRead},
        Case{"inside", "", os::OwnFileRead::kLinkOutside},
        Case{"outside", tree, os::OwnFileRead::kLinkOutside},
        Case{"dangling", tree, os::OwnFileRead::kMissing}, Case{"missing", tree, os::OwnFileRead::kMissing},
        Case{"fifo", tree, os::OwnFileRead::kNotRegular}, Case{"folder", tree, os::OwnFileRead::kNotRegular},
        Case{"large", tree, os::OwnFileRead::kTooLarge}}) {
    // Starts filled, to show that every outcome but a read leaves it empty.
    std::string bytes = "old";
    int error = 0;
    EXPECT_EQ(os::ReadOwnFile((tmp / "tree" / c.name).string(), c.inside, 100, &bytes, &error), c.expected)
        << c.name;
    EXPECT_EQ(bytes, c.expected == os::OwnFileRead::kRead ? "data" : "") << c.name;
  }
}

TEST(OwnFiles, ReplacementsTakeTheTargetsPlaceWithoutWritingThroughIt) {
  TempFolder outside;
  TempFolder tmp;
  write_file(outside / "target", "keep");
  fs::create_symlink(outside / "target", tmp / "link");
  fs::create_symlink(outside / "created", tmp / "dangling");
  write_file(tmp / "shared", "shared");
  // Both names share one file. The rename moves only the name "hard" to the new file, so "shared"
  // keeps its bytes; a write in place would change both.
  fs::create_hard_link(tmp / "shared", tmp / "hard");
  write_file(tmp / "old", "old");
  ::chmod((tmp / "old").c_str(), 0640);

  EXPECT_EQ(os::WriteFileWhole((tmp / "link").string(), "new", Placing::kReplace), 0);
  EXPECT_FALSE(fs::is_symlink(tmp / "link"));
  EXPECT_EQ(Contents(tmp / "link"), "new");
  EXPECT_EQ(Contents(outside / "target"), "keep");

  EXPECT_EQ(os::WriteFileWhole((tmp / "hard").string(), "new", Placing::kReplace), 0);
  EXPECT_EQ(Contents(tmp / "shared"), "shared");
  EXPECT_EQ(Contents(tmp / "hard"), "new");

  EXPECT_EQ(os::WriteFileWhole((tmp / "old").string(), "newer", Placing::kReplace), 0);
  EXPECT_EQ(Contents(tmp / "old"), "newer");
  // The new file is created with 0666 less the umask; 0640 can be relied on only because Begin
  // copies the old file's mode.
  EXPECT_EQ(fs::status(tmp / "old").permissions() & fs::perms::all, fs::perms(0640));

  // Only where nothing has the name: a dangling link stays and no target is made for it.
  EXPECT_EQ(os::WriteFileWhole((tmp / "dangling").string(), "x", Placing::kOnlyWhenMissing), EEXIST);
  // The no-replace rename looks at the name itself, so a link counts as an entry even when it
  // leads nowhere.
  EXPECT_TRUE(fs::is_symlink(tmp / "dangling"));
  EXPECT_FALSE(fs::exists(outside / "created"));
  EXPECT_EQ(os::WriteFileWhole((tmp / "fresh").string(), "x", Placing::kOnlyWhenMissing), 0);
  EXPECT_EQ(Contents(tmp / "fresh"), "x");
  EXPECT_EQ(os::WriteFileWhole((tmp / "fresh").string(), "y", Placing::kOnlyWhenMissing), EEXIST);
  EXPECT_EQ(Contents(tmp / "fresh"), "x");

  // A link of the new file's own name is never opened.
  const std::string taken = (tmp / "old").string() + "." + std::to_string(::getpid()) + "-";
  // The counter in these names runs on through the whole process. When the six writes above are
  // its first, they used 0 to 5, so Begin meets the links 6 to 49, skips each on EEXIST and
  // creates number 50. The links must stay fewer than its 100 attempts, or it would give up with
  // EEXIST.
  for (int n = 0; n < 50; ++n) fs::create_symlink(outside / "target", taken + std::to_string(n) + ".tmp");
  EXPECT_EQ(os::WriteFileWhole((tmp / "old").string(), "again", Placing::kReplace), 0);
  EXPECT_EQ(Contents(outside / "target"), "keep");
  EXPECT_EQ(EntryCount(outside.path()), 1u);
}

TEST(OwnFiles, AFailedWriteLeavesTheTargetAndNothingBeside) {
  TempFolder tmp;
  write_file(tmp / "out.csv", std::string(10500, 'o'));
  {
    // While this object lives, writing any byte fails with EFBIG, yet creating an empty file still
    // works, so Begin succeeds and the failure comes from Write.
    const FileSizeLimitOfZero fullDisk;
    EXPECT_EQ(os::WriteFileWhole((tmp / "out.csv").string(), "replacement", Placing::kReplace), EFBIG);
    os::ReplacementFile pieces((tmp / "out.csv").string());
    ASSERT_EQ(pieces.Begin(), 0);
    EXPECT_EQ(pieces.Write("a"), EFBIG);
    // Answered from the stored error without another system call.
    EXPECT_EQ(pieces.Write("b"), EFBIG);
    // Commit closes the file, skips the rename because of the stored error and unlinks the
    // temporary file, then reports that first error.
    EXPECT_EQ(pieces.Commit(Placing::kReplace), EFBIG);
  }
  EXPECT_EQ(Contents(tmp / "out.csv"), std::string(10500, 'o'));
  EXPECT_EQ(EntryCount(tmp.path()), 1u);
  // Dropped before its commit, a replacement leaves nothing either.
  {
    os::ReplacementFile dropped((tmp / "out.csv").string());
    ASSERT_EQ(dropped.Begin(), 0);
    // No commit follows: the destructor at the end of this block calls Discard, which removes the
    // half-written file.
    dropped.Write("half");
  }
  EXPECT_EQ(EntryCount(tmp.path()), 1u);
}

}  // namespace
