/*
 * These tests pin how paths are split, cut, listed and joined as UTF-16 text, with slash and
 * backslash both taken as separators. The path texts never touch the disk, so they need not exist.
 * The exception is the length of an open file, which is measured on a real descriptor in a
 * temporary folder. The expected texts fix the edge cases: doubled separators, a trailing
 * separator, a missing name and an empty extension.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/fs/path_text.h"
#include "temp_folder.h"

namespace {

using Texts = std::vector<std::u16string>;

TEST(PathText, SplitPathGivesFolderWithSeparatorNameAndExtension) {
  struct Case {
    std::u16string path, folder, name, extension;
  } cases[] = {
      {u"C:/d/log.tar.gz", u"C:/d/", u"log.tar", u"gz"},
      {u"C:/d.x/log", u"C:/d.x/", u"log", u""},
      {u"C:\\d\\run.XRK", u"C:\\d\\", u"run", u"XRK"},
      {u"name.drk", u"", u"name", u"drk"},
      {u"/a//b.c", u"/a/", u"b", u"c"},
      {u"/a/b.", u"/a/", u"b", u""},
      {u"/folder/", u"/folder", u"", u""},
      {u"", u"", u"", u""},
  };
  // The folder keeps one separator when a name follows, so "/a//b.c" gives "/a/", but "/folder/"
  // has no name and loses its separator.
  for (const auto& c : cases) {
    std::u16string folder, name, extension;
    SplitPath(c.path, &folder, &name, &extension);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
  }
  // A null output is skipped, so a caller can ask for one part alone.
  std::u16string onlyName;
  SplitPath(u"/x/y.z", nullptr, &onlyName, nullptr);
  EXPECT_EQ(onlyName, u"y");
}

TEST(PathText, ExtensionOnlyAfterTheLastSeparator) {
  EXPECT_EQ(GetFileExtension(u"C:/a.b/c"), u"");
  EXPECT_EQ(GetFileExtension(u"c.tar.gz"), u"gz");
  EXPECT_EQ(GetFileExtension(u"name."), u"");
  EXPECT_EQ(GetFileExtension(u"a\\b.c\\d.e"), u"e");
}

TEST(PathText, FolderAndNameParts) {
  EXPECT_EQ(GetFolderPart(u"C:/a/b", false), u"C:/a");
  EXPECT_EQ(GetFolderPart(u"C:/a/b", true), u"C:/a/");
  EXPECT_EQ(GetFolderPart(u"C:/a/", true), u"C:/a");
  EXPECT_EQ(GetFolderPart(u"C:/a//b", false), u"C:/a");
  EXPECT_EQ(GetFolderPart(u"noseparator", true), u"");
  EXPECT_EQ(GetFileNamePart(u"C:\\a\\b.txt"), u"b.txt");
  EXPECT_EQ(GetFileNamePart(u"plain"), u"plain");
  EXPECT_EQ(GetFileNamePart(u"C:/a/"), u"");
  // Both kinds count: the backslash at index 3 comes after the slash at index 1.
  EXPECT_EQ(FindLastPathSeparator(u"a/b\\c"), 3u);
  EXPECT_EQ(FindLastPathSeparator(u"abc"), kNoIndex);
  EXPECT_EQ(GetTextAfterIndex(u"abc", 0), u"bc");
  EXPECT_EQ(GetTextAfterIndex(u"abc", 2), u"");
  EXPECT_EQ(GetTextAfterIndex(u"abc", kNoIndex), u"");
}

TEST(PathText, ComponentsComeDeepestFirst) {
  // The stale entry shows that the list is replaced, not appended to.
  Texts list{u"stale"};
  SplitPathComponents(u"C:/x/y/file.ini", list, false);
  EXPECT_EQ(list, (Texts{u"y", u"x", u"C:"}));
  SplitPathComponents(u"C:/x/y/file.ini", list, true);
  EXPECT_EQ(list, (Texts{u"file.ini", u"y", u"x", u"C:"}));
  SplitPathComponents(u"/tmp//a\\b/", list, true);
  EXPECT_EQ(list, (Texts{u"b", u"a", u"tmp"}));
  SplitPathComponents(u"file", list, false);
  EXPECT_EQ(list, Texts{});
}

TEST(PathText, JoinTrimsSeparatorsBetweenTheParts) {
  EXPECT_EQ(JoinPath(u"C:/a/", u"/b", u'/'), u"C:/a/b");
  EXPECT_EQ(JoinPath(u"C:\\a\\\\", u"\\b", u'/'), u"C:\\a/b");
  EXPECT_EQ(JoinPath(u"", u"//b", u'/'), u"b");
  EXPECT_EQ(JoinPath(u"a", u"b", u'\\'), u"a\\b");
}

TEST(PathText, OpenFileLengthLeavesThePosition) {
  TempFolder tmp;
  WriteFile(tmp / "f", "0123456789");
  const int fd = ::open((tmp / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Starting at 3 rather than 0 makes a length query that seeks without restoring the position
  // visible.
  ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
  EXPECT_EQ(GetOpenFileLength(fd), 10);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
  ::close(fd);
  EXPECT_EQ(GetOpenFileLength(-1), -1);
}

}  // namespace
