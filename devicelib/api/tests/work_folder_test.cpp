/*
 * Checks how a work folder is named, made, recognised and removed. BuildWorkFolderPath only puts a
 * path together, while CreateWorkFolder makes the folder and may return another name than the one
 * planned. IsWorkFolderName has to accept the names these two produce, because the clean-up of
 * left-behind folders picks its candidates by name. A WorkFolder object adds ownership and a lock,
 * which keeps that clean-up away while the object lives.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "api/work_folder.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/text/encoding.h"

namespace {
// A fixed time, so that whole folder names can be written out as expected values.
const std::u16string kStamp = u"20240502_140307";
const std::u16string kFallback = u"/app/temp/";
}  // namespace

TEST(WorkFolder, TempFolderThenStemThenUtcTimeStamp) {
  const struct {
    const char16_t* path;
    const char16_t* temp;
    const char16_t* folder;
  } cases[] = {
      {u"/data/run 12.xrk", u"/tmp/", u"/tmp/run 12-20240502_140307/"},
      {u"C:\\data\\run 12.xrk", u"C:\\Temp\\", u"C:\\Temp\\run 12-20240502_140307/"},
      {u"/data/session.one.xrz", u"/tmp/", u"/tmp/session.one-20240502_140307/"},
      // No '.', or no separator: only the time stamp.
      {u"/data/run", u"/tmp/", u"/tmp/20240502_140307/"},
      {u"run.xrk", u"/tmp/", u"/tmp/20240502_140307/"},
      // The last '.' before the last separator: the whole name.
      {u"/data.d/run", u"/tmp/", u"/tmp/run-20240502_140307/"},
      // With '/' in the path only '/' separates; a backslash is part of the name.
      {u"/data/a\\..\\b.xrk", u"/tmp/", u"/tmp/a_.._b-20240502_140307/"},
      // A temp folder that is empty or does not end in a separator gives way to the app's.
      {u"/data/run.xrk", u"", u"/app/temp/run-20240502_140307/"},
      {u"/data/run.xrk", u"/tmp", u"/app/temp/run-20240502_140307/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildWorkFolderPath(c.path, c.temp, kFallback, kStamp), c.folder)
        << WStrToUtf8(c.path) << " in " << WStrToUtf8(c.temp);
  }
}

// The backslashes become underscores. Left in, they could be taken for separators and give nested
// folders, which is why the test also counts the entries in the temp folder.
TEST(WorkFolder, BackslashInAFileNameMakesNoStrayFolders) {
  ScopedTempFolder temp;
  const std::u16string folder =
      CreateWorkFolder(BuildWorkFolderPath(u"/data/x\\y\\z.xrk", temp.WidePath(), kFallback, kStamp));
  EXPECT_EQ(folder, temp.WidePath() + u"x_y_z-20240502_140307/");
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    EXPECT_TRUE(entry.is_directory());
    EXPECT_EQ(entry.path().filename(), "x_y_z-20240502_140307");
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

// The plan is the same three times, as the stamp counts whole seconds. The first call takes the
// planned name, and the later ones try "-2", "-3" and so on until a name is free.
TEST(WorkFolder, OpensOfOneNameInOneSecondGetTheirOwnFolders) {
  ScopedTempFolder temp;
  const std::u16string planned = BuildWorkFolderPath(u"/data/run.xrk", temp.WidePath(), kFallback, kStamp);
  const std::u16string first = CreateWorkFolder(planned);
  const std::u16string second = CreateWorkFolder(planned);
  const std::u16string third = CreateWorkFolder(planned);
  EXPECT_EQ(first, planned);
  EXPECT_EQ(second, temp.WidePath() + u"run-20240502_140307-2/");
  EXPECT_EQ(third, temp.WidePath() + u"run-20240502_140307-3/");
  for (const auto& folder : {first, second, third})
    EXPECT_TRUE(std::filesystem::is_directory(WStrToUtf8(folder)));
}

TEST(WorkFolder, MissingTempFolderIsMade) {
  ScopedTempFolder temp;
  // Neither "deeper" nor "still" exists yet. The folders above the work folder are made on the
  // way, and since its own name is free no number is added.
  const std::u16string planned =
      BuildWorkFolderPath(u"/data/run.xrk", temp.WidePath() + u"deeper/still/", kFallback, kStamp);
  EXPECT_EQ(CreateWorkFolder(planned), planned);
  EXPECT_TRUE(std::filesystem::is_directory(WStrToUtf8(planned)));
}

TEST(WorkFolder, NamesOfTheSchemeAreKnownAndOthersNot) {
  // The stem and the "-N" are both optional. In the last name the final stamp counts, and
  // everything before its dash is the stem, even though that part looks like a work folder name
  // itself.
  for (const char16_t* name :
       {u"run 12-20240502_140307", u"20240502_140307", u"run-20240502_140307-2", u"20240502_140307-17",
        u"a-b-20240502_140307", u"x-20240502_140307-2-20240502_140307"})
    EXPECT_TRUE(IsWorkFolderName(name)) << WStrToUtf8(name);
  // Near misses: a dash with no stem before it, a stem with no dash after it, a stamp one digit
  // short, a dash in place of the underscore, and a trailing dash without a number.
  for (const char16_t* name :
       {u"", u"run", u"-20240502_140307", u"run20240502_140307", u"run-20240502_14030",
        u"run-20240502-140307", u"run-20240502_140307-", u"run-20240502_140307.d", u"pacewise-test-ab12cd"})
    EXPECT_FALSE(IsWorkFolderName(name)) << WStrToUtf8(name);
}

TEST(WorkFolder, AWorkFolderIsLockedWhileItLivesAndGoesWithItsOwner) {
  ScopedTempFolder temp;
  const std::u16string planned = BuildWorkFolderPath(u"/data/run.xrk", temp.WidePath(), kFallback, kStamp);
  {
    WorkFolder work = WorkFolder::Create(planned);
    ASSERT_EQ(work.Path(), planned);
    // The planned path ends in a separator, so the lock file lies inside the work folder and goes
    // with it.
    EXPECT_TRUE(std::filesystem::exists(WStrToUtf8(planned) + ".owner.lock"));
    // Held: another look finds it in use.
    EXPECT_EQ(RemoveLeftBehindWorkFolders(temp.WidePath()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(WStrToUtf8(planned)));
    // The move takes over both the folder and its lock, so the clean-up still finds it in use. At
    // the end of the block the new owner removes the folder, and the emptied one has nothing to
    // remove.
    WorkFolder moved = std::move(work);
    EXPECT_EQ(RemoveLeftBehindWorkFolders(temp.WidePath()), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}
