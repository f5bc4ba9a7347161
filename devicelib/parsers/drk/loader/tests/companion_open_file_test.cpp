// A tagged file with a ".drk" of the same name beside it, opened through the real library as
// the desktop program opens it: the session takes the companion's texts, the companion gets
// its backup once, and a companion that cannot be read changes nothing.
#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/parser/tests/support/hand_made_drk.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"
#include "testing/devicelib/device_library.h"

namespace fs = std::filesystem;

namespace {

class CompanionOpenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", work_.Path().c_str(), 1);
    library_ = std::make_unique<DeviceLibrary>(DEVICELIB_PATH);
    void* handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD);
    reinterpret_cast<void (*)(const char*)>(dlsym(handle, "devicelib_internal_set_host_executable_path"))(
        host_.File("host").c_str());
    sessionText_ = reinterpret_cast<int (*)(int, const char*, char*, int)>(
        dlsym(handle, "devicelib_internal_session_text"));
    dlclose(handle);
  }
  void TearDown() override {
    library_.reset();
    unsetenv("TMPDIR");
  }

  std::string Text(int file, const char* which) {
    char buffer[256] = {};
    EXPECT_GE(sessionText_(file, which, buffer, sizeof buffer), 0) << which;
    return buffer;
  }
  // The tagged file's own texts: racer "Own Racer", session type "Practice".
  std::string WriteTagged(const std::string& name) {
    tagged_test::TaggedFileBuilder file;
    file.Src(430, 77)
        .DateTime("03/07/2021", "14:05:09")
        .Text("RCR", "Own Racer")
        .Text("VTY", "Practice")
        .LapV3({1, 0, 1, 61000, 0, 0, 0, 70000})
        .Raw(Bytes(21, 0));
    const std::string path = data_.File(name);
    tagged_test::TaggedFileBuilder::WriteBytes(path, file.bytes());
    return path;
  }
  bool WorkFolderEmpty() const { return fs::is_empty(work_.Path()); }

  ScopedTempFolder work_;
  ScopedTempFolder data_;
  ScopedTempFolder host_;
  std::unique_ptr<DeviceLibrary> library_;
  int (*sessionText_)(int, const char*, char*, int) = nullptr;
};

}  // namespace

TEST_F(CompanionOpenFile, TheDrkBesideGivesTheSessionItsTextsAndOneBackup) {
  const std::string tagged = WriteTagged("Run 1.xrk");
  drk_test::DrkFileBuilder drk = drk_test::SmallFile(600);
  drk.Texts("Kart 125", "Lonato", "Ann Example").Championship("Winter Cup", 38);
  const Bytes companion = drk.Build();
  drk_test::DrkFileBuilder::WriteBytes(data_.File("RUN 1.DRK"), companion);

  const int file = library_->OpenFile(tagged);
  ASSERT_GT(file, 0) << library_->LastOpenError();
  EXPECT_EQ(Text(file, "racer"), "Ann Example");
  EXPECT_EQ(Text(file, "vehicle"), "Kart 125");
  EXPECT_EQ(Text(file, "championship"), "Winter Cup");
  EXPECT_EQ(Text(file, "session_type"), "A-Main");
  EXPECT_EQ(library_->CloseFile(file), file);
  EXPECT_TRUE(WorkFolderEmpty());

  // The backup is the companion's bytes; a second open leaves it as it is.
  const std::string backup = data_.File("RUN 1.bak");
  ASSERT_TRUE(fs::is_regular_file(backup));
  EXPECT_EQ(fs::file_size(backup), companion.size());
  drk_test::DrkFileBuilder::WriteBytes(backup, Bytes{'o', 'l', 'd'});
  const int again = library_->OpenFile(tagged);
  ASSERT_GT(again, 0);
  EXPECT_EQ(Text(again, "racer"), "Ann Example");
  EXPECT_EQ(library_->CloseFile(again), again);
  EXPECT_EQ(fs::file_size(backup), 3u);
  EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(CompanionOpenFile, ACompanionThatCannotBeReadKeepsTheTaggedTexts) {
  const std::string tagged = WriteTagged("Run 2.xrk");
  const Bytes good = drk_test::SmallFile(450).Build();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes badSignature = good;
  badSignature[0] = 'X';
  Bytes badSum = drk_test::SmallFile(600).BreakGroupSum(2).Build();
  const Case cases[] = {
      {"garbage", Bytes(700, 0x5A)},
      {"cut inside the text block", Bytes(good.begin(), good.begin() + 300)},
      {"wrong signature", badSignature},
      {"group sum off by one", badSum},
  };
  for (const Case& c : cases) {
    drk_test::DrkFileBuilder::WriteBytes(data_.File("run 2.drk"), c.bytes);
    const int file = library_->OpenFile(tagged);
    ASSERT_GT(file, 0) << c.what;
    EXPECT_EQ(Text(file, "racer"), "Own Racer") << c.what;
    EXPECT_EQ(Text(file, "session_type"), "Practice") << c.what;
    EXPECT_EQ(library_->CloseFile(file), file);
    EXPECT_TRUE(WorkFolderEmpty()) << c.what;
    fs::remove(data_.File("run 2.bak"));
  }
}

TEST_F(CompanionOpenFile, ACompanionWithoutLapsStillGivesItsTexts) {
  const std::string tagged = WriteTagged("Run 3.xrk");
  drk_test::DrkFileBuilder drk(550);
  drk_test::Measure m;
  m.raw = {1, 2};
  drk.Add(m).Texts("Van", "Monza", "Bo").Championship("", 21);
  drk_test::DrkFileBuilder::WriteBytes(data_.File("Run 3.drk"), drk.Build());
  const int file = library_->OpenFile(tagged);
  ASSERT_GT(file, 0);
  EXPECT_EQ(Text(file, "racer"), "Bo");
  EXPECT_EQ(Text(file, "vehicle"), "Van");
  EXPECT_EQ(Text(file, "session_type"), "Test ");
  EXPECT_EQ(library_->CloseFile(file), file);
}

// A version-400 companion written byte by byte: its text block gives racer and vehicle (its
// track is not taken); it carries no championship block, so no championship, and the session
// type is that of code 0, in place of the tagged file's own.
TEST_F(CompanionOpenFile, AnEarlyCompanionGivesItsTextsAndTheSessionTypeOfCode0) {
  const std::string tagged = WriteTagged("Run 4.xrk");
  hand_drk::Write(data_.File("Run 4.drk"),
                  hand_drk::Version400({{"Speed", "km/h", 1, 13, 1.0f, 0.0f, {10, 20}}}));
  const int file = library_->OpenFile(tagged);
  ASSERT_GT(file, 0) << library_->LastOpenError();
  EXPECT_EQ(Text(file, "racer"), "Ann Example");
  EXPECT_EQ(Text(file, "vehicle"), "Kart 125");
  EXPECT_EQ(Text(file, "track"), "");
  EXPECT_EQ(Text(file, "championship"), "");
  EXPECT_EQ(Text(file, "session_type"), "Generic testing");
  EXPECT_EQ(library_->CloseFile(file), file);
}
