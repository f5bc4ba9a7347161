/*
 * Runs the file system helpers against real files in a temporary folder: path states, creation of
 * folder trees, removal, renaming, reading lines, lookup without regard to case, and the system's
 * temporary folder. Each test prepares its files with plain system calls or small helpers, calls
 * the function, then inspects the disk separately, so that a wrong return value and a wrong effect
 * both show. The folder functions answer with numbers: 0 for success, 1 when a folder cannot be
 * made, 2 when there is no existing folder to start from. Some tests change the working directory
 * or the environment, which the whole process shares, and put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/fs/file_system.h"
#include "temp_folder.h"

namespace {

// Asks the system directly, so the checks do not depend on the class under test. A missing path
// counts as no folder.
bool IsDir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(FileSystem, StatesOfFilesFoldersAndMissingPaths) {
  TempFolder tmp;
  WriteFile(tmp / "file.txt", "x");
  ::mkfifo((tmp / "pipe").c_str(), 0600);
  EXPECT_EQ(IFileSystem::get_file_state(tmp.wide("file.txt")), IFileSystem::kRegularFile);
  EXPECT_EQ(IFileSystem::get_file_state(tmp.wide() + u"/"), IFileSystem::kFolder);
  // Slashes and backslashes at the end are ignored, in any mixture.
  EXPECT_EQ(IFileSystem::get_file_state(tmp.wide() + u"\\//"), IFileSystem::kFolder);
  EXPECT_EQ(IFileSystem::get_file_state(u""), IFileSystem::kOther);
  EXPECT_EQ(IFileSystem::get_file_state(tmp.wide("pipe")), IFileSystem::kOther);
  EXPECT_EQ(IFileSystem::get_file_state(tmp.wide("missing")), IFileSystem::kNotFound);
  // A path that goes through a regular file is reported as not found, the same as a missing one.
  EXPECT_EQ(IFileSystem::get_file_state(tmp.wide("file.txt/below")), IFileSystem::kNotFound);
  // The root consists of nothing but a slash, so the trimming of final slashes must not leave it
  // empty.
  EXPECT_EQ(IFileSystem::get_file_state(u"/"), IFileSystem::kFolder);
  // A zero unit inside a path names no file, not the shorter path before it.
  EXPECT_EQ(IFileSystem::get_file_state(tmp.wide("file.txt") + std::u16string(1, u'\0') + u"x"),
            IFileSystem::kNotFound);
  EXPECT_TRUE(IFileSystem::IsFile(tmp.wide("file.txt")));
  EXPECT_FALSE(IFileSystem::IsFile(tmp.wide()));
  EXPECT_TRUE(IFileSystem::IsFolder(tmp.wide() + u"/"));
  EXPECT_FALSE(IFileSystem::IsFolder(tmp.wide("file.txt")));
}

TEST(FileSystem, CreateFolderTreeWalksUpToTheDeepestExistingFolder) {
  TempFolder tmp;
  ::mkdir((tmp / "x").c_str(), 0755);
  // The flag tells whether the last part is a folder too. With true x/y/z is made completely; with
  // false, as below, z is taken for a file name and just f/y appears.
  EXPECT_EQ(IFileSystem::CreateFolderTree(tmp.wide("x/y/z"), true), 0);
  EXPECT_TRUE(IsDir(tmp / "x/y/z"));

  ::mkdir((tmp / "f").c_str(), 0755);
  EXPECT_EQ(IFileSystem::CreateFolderTree(tmp.wide("f/y/z"), false), 0);
  EXPECT_TRUE(IsDir(tmp / "f/y"));
  EXPECT_FALSE(Exists(tmp / "f/y/z"));

  for (bool flag : {true, false}) {
    const std::string base = flag ? "t" : "u";
    ::mkdir((tmp / base).c_str(), 0755);
    // A slash at the end marks the last part as a folder, so both flag values give the same tree.
    EXPECT_EQ(IFileSystem::CreateFolderTree(tmp.wide(base + "/y/z/"), flag), 0);
    EXPECT_TRUE(IsDir(tmp / (base + "/y/z")));
  }
  EXPECT_EQ(IFileSystem::CreateFolderTree(tmp.wide("x\\b\\c"), true), 0);
  // Accepts either reading of the backslashes: as separators or as part of one name.
  EXPECT_TRUE(IsDir(tmp / "x\\b\\c") || IsDir(tmp / "x/b/c"));
  EXPECT_EQ(IFileSystem::CreateFolderTree(tmp.wide("x"), true), 0);
  EXPECT_EQ(IFileSystem::CreateFolderTree(u"", true), 2);
}

TEST(FileSystem, CreateFolderTreeOfARelativePathWithAMissingFirstFolderMakesNothing) {
  TempFolder tmp;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
  // Walking up from rel/a/b finds no existing folder, which gives 2. Once rel exists the same call
  // succeeds.
  EXPECT_EQ(IFileSystem::CreateFolderTree(u"rel/a/b", true), 2);
  EXPECT_FALSE(Exists(tmp / "rel"));
  ::mkdir((tmp / "rel").c_str(), 0755);
  EXPECT_EQ(IFileSystem::CreateFolderTree(u"rel/a/b", true), 0);
  EXPECT_TRUE(IsDir(tmp / "rel/a/b"));
  // The working directory belongs to the process, so later tests would otherwise start from the
  // temporary folder.
  ASSERT_EQ(::chdir(cwd), 0);
}

TEST(FileSystem, CreateFolderTreeReportsAFolderThatCannotBeMade) {
  TempFolder tmp;
  WriteFile(tmp / "blocker", "a file where a folder should go");
  // Something exists to start from, but a folder cannot be made below a file. That gives 1, and
  // the blocking file is not replaced.
  EXPECT_EQ(IFileSystem::CreateFolderTree(tmp.wide("blocker/a/b"), true), 1);
  EXPECT_FALSE(IsDir(tmp / "blocker"));
}

TEST(FileSystem, CreatePathFoldersMakesTheFoldersOfAFilePath) {
  TempFolder tmp;
  // With false the last part is a file name and is not created; with true, as for p/q, it becomes
  // a folder as well.
  EXPECT_EQ(IFileSystem::CreatePathFolders(tmp.wide("x/y/file.ini"), false), 0);
  EXPECT_TRUE(IsDir(tmp / "x/y"));
  EXPECT_FALSE(Exists(tmp / "x/y/file.ini"));
  EXPECT_EQ(IFileSystem::CreatePathFolders(tmp.wide("x/y/file.ini"), false), 0);  // all there already
  EXPECT_EQ(IFileSystem::CreatePathFolders(tmp.wide("p/q"), true), 0);
  EXPECT_TRUE(IsDir(tmp / "p/q"));
  EXPECT_EQ(IFileSystem::CreatePathFolders(u"", false), 2);
  // A bare file name has no folder part, so it gets the same answer as an empty path.
  EXPECT_EQ(IFileSystem::CreatePathFolders(u"file.ini", false), 2);
  WriteFile(tmp / "blocker", "");
  EXPECT_EQ(IFileSystem::CreatePathFolders(tmp.wide("blocker/z/f.ini"), false), 1);
}

TEST(FileSystem, RemoveRemovesFilesButNeverFolders) {
  TempFolder tmp;
  WriteFile(tmp / "f", "x");
  ::mkdir((tmp / "d").c_str(), 0755);
  EXPECT_TRUE(IFileSystem::RemoveFile(tmp.wide("f")));
  EXPECT_FALSE(Exists(tmp / "f"));
  // Removing a file that is already gone counts as failure.
  EXPECT_FALSE(IFileSystem::RemoveFile(tmp.wide("f")));
  EXPECT_FALSE(IFileSystem::RemoveFile(tmp.wide("d")));
  EXPECT_TRUE(IsDir(tmp / "d"));
}

TEST(FileSystem, RenameMovesARegularFileAndNeverReplacesOne) {
  TempFolder tmp;
  WriteFile(tmp / "a", "first");
  WriteFile(tmp / "b", "second");
  ::mkdir((tmp / "d").c_str(), 0755);
  // POSIX rename would silently replace b; here the call must fail and leave both files with their
  // contents.
  EXPECT_FALSE(IFileSystem::RenameFile(tmp.wide("a"), tmp.wide("b")));
  EXPECT_EQ(ReadFile(tmp / "a"), "first");
  EXPECT_EQ(ReadFile(tmp / "b"), "second");
  EXPECT_TRUE(IFileSystem::RenameFile(tmp.wide("a"), tmp.wide("c")));
  EXPECT_FALSE(Exists(tmp / "a"));
  EXPECT_EQ(ReadFile(tmp / "c"), "first");
  EXPECT_FALSE(IFileSystem::RenameFile(tmp.wide("d"), tmp.wide("e")));  // folders are not renamed
  EXPECT_FALSE(IFileSystem::RenameFile(tmp.wide("missing"), tmp.wide("e")));
  EXPECT_TRUE(IsDir(tmp / "d"));
}

// Just a CR directly before the LF is dropped: "x\r\r\n" keeps one CR, and a CR alone breaks no
// line. A file without content still gives one empty line.
TEST(FileSystem, TextLinesTreatCrLfAsOneBreakAndKeepAFinalEmptyLine) {
  TempFolder tmp;
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\n", {"a", "b", ""}},
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"", {""}},
      {"no break", {"no break"}},
      {"x\r\r\ny\rz", {"x\r", "y\rz"}},
      {"tail\r", {"tail\r"}},
      {std::string("nul\0in\n", 7), {std::string("nul\0in", 6), ""}},
  };
  int k = 0;
  for (const auto& c : cases) {
    const std::string name = "lines" + std::to_string(k++);
    WriteFile(tmp / name, c.content);
    // The old entry shows that the output is replaced and not extended. A failed read empties it
    // too.
    std::vector<std::string> lines{"stale"};
    EXPECT_TRUE(IFileSystem::LeggiFileAsTextLines(tmp.wide(name), lines));
    EXPECT_EQ(lines, c.lines) << name;
  }
  std::vector<std::string> lines{"stale"};
  EXPECT_FALSE(IFileSystem::LeggiFileAsTextLines(tmp.wide("missing"), lines));
  EXPECT_TRUE(lines.empty());
}

TEST(FileSystem, CompanionsAreFoundExactlyFirstThenIgnoringCase) {
  TempFolder tmp;
  WriteFile(tmp / "Run.DRK", "upper");
  WriteFile(tmp / "other.rrk", "exact");
  WriteFile(tmp / "OTHER.RRK", "upper");
  WriteFile(tmp / "M\xC3\x9CLLER.gpk", "latin");
  EXPECT_EQ(FindFileIgnoringCase(tmp.wide("run.drk")), tmp.wide("Run.DRK"));
  EXPECT_EQ(FindFileIgnoringCase(tmp.wide("other.rrk")), tmp.wide("other.rrk"));
  // Both spellings fit when case is ignored; the expected one comes first in byte order, since
  // capitals sort before small letters.
  EXPECT_EQ(FindFileIgnoringCase(tmp.wide("Other.Rrk")), tmp.wide("OTHER.RRK"));
  // Ignoring case reaches beyond ASCII: U+00FC finds U+00DC. The result carries the spelling on
  // disk, not the one asked for.
  EXPECT_EQ(FindFileIgnoringCase(tmp.wide() + u"/m\u00FCller.GPK"), tmp.wide() + u"/M\u00DCLLER.gpk");
  EXPECT_EQ(FindFileIgnoringCase(tmp.wide("none.drk")), u"");
  EXPECT_EQ(FindFileIgnoringCase(tmp.wide("nofolder/run.drk")), u"");
}

TEST(FileSystem, TempFolderFollowsTmpdir) {
  const char* saved = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer from getenv. If the variable was not
  // set at first, the unsetenv below already restores that state.
  const std::string keep = saved ? saved : "";
  ::setenv("TMPDIR", "/some/where", 1);
  // A slash is added to the value, so a file name can be appended directly.
  EXPECT_EQ(GetSystemTempFolder(), u"/some/where/");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(GetSystemTempFolder(), u"/tmp/");
  if (saved) ::setenv("TMPDIR", keep.c_str(), 1);
}

}  // namespace
