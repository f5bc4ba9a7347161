/*
 * Tests two related things: splitting the path of the running program into name, folder and root,
 * and the folder texts an application derives from that root. A scoped helper makes the program
 * appear to lie elsewhere, and it has to exist before the path object is built. Folder objects are
 * mostly given a root directly and checked as pure text. The last test uses the process-wide
 * instances instead, which take their root from the host path at the first call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "foundation/fs/app_folders.h"
#include "foundation/fs/exe_path_name.h"
#include "foundation/process/load_state.h"
#include "os/host_paths.h"
#include "temp_folder.h"

namespace {

// Builds a CExePathName as if the host executable were at path.
struct HostAt {
  // The override holds for the whole process, so it is tied to this object's lifetime; otherwise a
  // later test would still see the path.
  explicit HostAt(const std::string& path) { os::SetHostExecutablePathForTesting(path); }
  ~HostAt() { os::SetHostExecutablePathForTesting(""); }
};

// The path keeps its "64" folder while folder and root lose it. For such a program, folder plus
// name is therefore not the full path.
TEST(ExePathName, DropsAFinalSixtyFourFolderFromTheFolderTextsOnly) {
  HostAt host("D:/Apps/Tool/64/tool.exe");
  CExePathName p;
  EXPECT_EQ(p.GetExePathW(), u"D:/Apps/Tool/64/tool.exe");
  EXPECT_EQ(p.GetExeNameW(), u"tool.exe");
  EXPECT_EQ(p.GetExeFolderW(), u"D:/Apps/Tool");
  EXPECT_EQ(p.GetExeFolderSlashW(), u"D:/Apps/Tool/");
  EXPECT_EQ(p.GetRootW(), u"D:/Apps/Tool/");
  EXPECT_EQ(p.GetExePathA(), "D:/Apps/Tool/64/tool.exe");
  EXPECT_EQ(p.GetExeFolderA(), "D:/Apps/Tool");
  EXPECT_EQ(p.GetExeFolderSlashA(), "D:/Apps/Tool/");
  EXPECT_EQ(p.GetRootA(), "D:/Apps/Tool/");
  EXPECT_EQ(p.GetExeNameA(), "tool.exe");
}

TEST(ExePathName, KeepsOtherFoldersAndTurnsBackslashesAround) {
  {
    // The folder must be named exactly "64"; a name that merely starts that way stays.
    HostAt host("/opt/app/64bit/run");
    CExePathName p;
    EXPECT_EQ(p.GetExeFolderW(), u"/opt/app/64bit");
    EXPECT_EQ(p.GetRootA(), "/opt/app/64bit/");
  }
  {
    HostAt host("C:\\a\\.\\b\\..\\c.exe");
    CExePathName p;
    EXPECT_EQ(p.GetExePathW(), u"C:/a/c.exe");
    EXPECT_EQ(p.GetExeFolderSlashA(), "C:/a/");
  }
  {
    // The narrow texts are UTF-8: the bytes C3 A9 are U+00E9 in the wide form.
    HostAt host("/opt/caf\xC3\xA9/64/x");
    CExePathName p;
    EXPECT_EQ(p.GetExeFolderW(), u"/opt/caf\u00E9");
    EXPECT_EQ(p.GetExeFolderA(), "/opt/caf\xC3\xA9");
  }
}

TEST(ExePathName, TheRealHostIsThisTestProgram) {
  CExePathName p;
  EXPECT_EQ(p.GetExeNameA(), "foundation_exe_path_and_folders_test");
  // This sum holds because the test program does not lie in a folder named "64", which would be
  // missing from the folder text.
  EXPECT_EQ(p.GetExePathA(), p.GetExeFolderSlashA() + p.GetExeNameA());
  EXPECT_TRUE(p.GetRootW().size() > 1 && p.GetRootW().back() == u'/');
}

TEST(ExePathName, EliminaDotInPathCollapsesDotFolders) {
  char16_t wide[] = u"C:\\a\\.\\b\\..\\c.exe";
  // The size is the buffer's capacity in units including the final zero, and the result is the new
  // length without it: C:\a\c.exe has 10. The work is done in place.
  EXPECT_EQ(CExePathName::EliminaDotInPath(wide, sizeof wide / 2), 10);
  EXPECT_EQ(std::u16string(wide), u"C:\\a\\c.exe");
  // The leading dot folder survives; x and y are each cancelled by one "..", leaving four
  // characters.
  char narrow[] = "\\.\\x\\y\\..\\..\\z";
  EXPECT_EQ(CExePathName::EliminaDotInPath8(narrow, sizeof narrow), 4);
  EXPECT_STREQ(narrow, "\\.\\z");
  // There is no folder before the ".." to cancel, so the text stays whole.
  char untouched[] = "\\..\\x";
  EXPECT_EQ(CExePathName::EliminaDotInPath8(untouched, sizeof untouched), 5);
  char small[] = "abcdef";
  // A capacity of 4 leaves room for three characters and the final zero, so the text is cut.
  EXPECT_EQ(CExePathName::EliminaDotInPath8(small, 4), 3);
  EXPECT_STREQ(small, "abc");
}

TEST(ExePathName, MakeRelativeIsLowerCaseAndOnlyForForwardSlashes) {
  HostAt host("C:/Tools/Logger/run.exe");
  CExePathName p;
  // The root is compared without regard to case and the rest comes back in lower case. A path
  // outside the root, or one with backslashes, gives an empty text.
  EXPECT_EQ(p.MakeRelativeW(u"C:/Tools/Logger/Data/X.TXT"), u"data/x.txt");
  EXPECT_EQ(p.MakeRelativeW(u"C:\\Tools\\Logger\\Data\\X.TXT"), u"");
  EXPECT_EQ(p.MakeRelativeA("c:/tools/logger/A"), "a");
  EXPECT_EQ(p.MakeRelativeA("C:/Other/A"), "");
  // The wide and narrow roots are set separately.
  p.SetRootW(u"/r/");
  p.SetRootA("/n/");
  EXPECT_EQ(p.GetRootW(), u"/r/");
  EXPECT_EQ(p.GetRootA(), "/n/");
}

TEST(AppFolders, FullFoldersHangBelowTheRootAndNothingIsCreated) {
  TempFolder tmp;
  // Folder names are appended directly, so the root must end with a slash.
  const std::u16string root = tmp.wide() + u"/";
  CAppFolders f(root);
  EXPECT_EQ(f.GetRootFolder(), root);
  EXPECT_EQ(f.GetProfilesFolder(), root + u"user/profiles/");
  EXPECT_EQ(f.GetUserIniFolder(), root + u"user/ini/");
  EXPECT_EQ(f.GetEtPredictionFolder(), root + u"user/et_prediction/");
  EXPECT_EQ(f.GetTempFolder(), root + u"temp/");
  EXPECT_EQ(f.GetSampleDataFolder(), root + u"vantor/sample_data/");
  EXPECT_EQ(f.GetTrackLogosFolder(), root + u"temp/track_logos/");
  EXPECT_EQ(f.GetUserDatabaseFolder(), root + u"user/database/");
  // The relative variants leave the root out.
  EXPECT_EQ(f.GetVantorTracksToBeDeletedFolderRel(), u"vantor_tracks_to_be_deleted/");
  EXPECT_EQ(f.GetTempSendFolderRel(), u"temp/send/");
  EXPECT_EQ(f.GetManualPageUrl(u"intro.htm"), u"file:///" + root + u"Docs/Manual/html/intro.htm");
  f.SetUserDatabaseFolder(u"/elsewhere/db/");
  EXPECT_EQ(f.GetUserDatabaseFolder(), u"/elsewhere/db/");
  // An iterator equal to the default one is at its end, so the folder is still empty after all
  // these calls.
  EXPECT_EQ(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator());
}

TEST(AppFolders, PerDeviceFoldersAreCachedByNumber) {
  CAppFolders f(u"C:/Apps/Tool/");
  const std::u16string& tx = f.GetDeviceTxFolder(12, 0);
  EXPECT_EQ(tx, u"C:/Apps/Tool/temp/12/tx/");
  // The same address shows that the second call returns the stored text and builds no new one.
  EXPECT_EQ(&f.GetDeviceTxFolder(12, 0), &tx);
  EXPECT_EQ(f.GetDeviceRxFolder(5, 4), u"C:/Apps/Tool/temp/5/rx/settings/");
  EXPECT_EQ(f.GetDeviceRxFolder(5, 5), u"C:/Apps/Tool/temp/5/rx/pred-ref-lap/");
  EXPECT_EQ(f.GetDeviceTempFolder(3), u"C:/Apps/Tool/temp/3/");
  EXPECT_EQ(f.GetDeviceZipUnzipFolder(3), u"C:/Apps/Tool/temp/3/zip-unzip/");
  // A kind outside the known range gives an empty text rather than a path; for -1 it is the shared
  // empty string itself.
  EXPECT_EQ(f.GetDeviceTxFolder(12, 6), u"");
  EXPECT_EQ(&f.GetDeviceTxFolder(12, -1), &GetEmptyWideString());
  EXPECT_EQ(f.GetNamedDeviceFolder(u"A", 7), u"C:/Apps/Tool/temp/7-A/");
  // The number alone is the cache key, so the name from the first call stays: asking for B with 7
  // still gives 7-A.
  EXPECT_EQ(f.GetNamedDeviceFolder(u"B", 7), u"C:/Apps/Tool/temp/7-A/");
  // This number is above the signed 32-bit maximum and must not come out negative.
  EXPECT_EQ(f.GetNamedDeviceTxFolder(u"Car", 4000000000u, 2), u"C:/Apps/Tool/temp/4000000000-Car/tx/cfgs/");
  EXPECT_EQ(f.GetNamedDeviceRxFolder(u"Car", 1, 4), u"C:/Apps/Tool/temp/1-Car/rx/settings/");
  EXPECT_EQ(f.GetNamedDeviceRxFolder(u"Car", 1, 5), u"");
}

// Instance keeps the root it finds at its first call, so no earlier test in this program may call
// it. The "64" folder in the host path is dropped, which leaves the temporary folder as root.
TEST(AppFolders, ConcurrentFirstCallersShareOneTreeRootedAtTheHostFolder) {
  TempFolder tmp;
  HostAt host(tmp / "64/host-program");
  std::vector<std::thread> threads;
  std::vector<const CAppFolders*> seen(12);
  std::atomic<bool> go{false};
  for (int i = 0; i < 12; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // Each thread writes its own element of a vector sized beforehand, so the writes need no
      // lock.
      seen[i] = &CAppFolders::Instance();
    });
  // The threads spin until this flag is set, which makes their first calls overlap as far as
  // possible.
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const CAppFolders*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(CAppFolders::Instance().GetRootFolder(), tmp.wide() + u"/");
  EXPECT_EQ(CExePathName::Instance().GetExeFolderW(), tmp.wide());
  EXPECT_FALSE(Exists(tmp / "64"));
}

}  // namespace
