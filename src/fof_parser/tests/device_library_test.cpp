/*
 * Plants fake shared libraries in temporary folders, loads them and checks the search order, the
 * exact error texts, the release of the library and the calls made through it. In the later tests
 * a small text file plays the session: its lines tell the fake what to answer, so a test writes
 * the description, opens it for an index and passes that index to the other calls. Only one
 * library can be loaded at a time in the process, so each test lets go of one before loading the
 * next.
 */
#include "fof_parser/device_library.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_library_fixture.h"

namespace pacewise::fof {
namespace {

using testing::FakeLibraryLog;
using testing::FakeVariant;
using testing::plant_library;
using testing::TempFolder;
using testing::write_file;

// The names in the order the search prefers them, which counts for more than the order of the
// folders.
const std::string k2022 = "Kelvane-2022-64-ReleaseU.so";
const std::string k2024 = "Kelvane-2024-64-ReleaseU.so";
const std::string kPlain = "Kelvane-64-ReleaseU.so";

// True once thread `tid` of this process sits in a futex wait (a mutex it cannot take), false
// when that does not happen within ten seconds. Read from /proc, so no fixed pause is needed.
bool wait_until_asleep_on_a_lock(pid_t tid) {
  const std::string file = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // The file begins with the number of the system call the thread is blocked in. For a running
    // thread it holds a word instead, so the extraction fails and the loop tries again. It is
    // opened anew each round to get the current state.
    long number = -1;
    std::ifstream in(file);
    if (in >> number && number == SYS_futex) return true;
    std::this_thread::yield();
  }
  return false;
}

// The folder order a, b, c is the reverse of the name preference, so a search that went folder by
// folder would stop at the plain name in a.
TEST(DeviceLibraryLoading, FileNamesAreTheOuterLoopAndFoldersTheInner) {
  TempFolder root;
  const auto a = root / "a", b = root / "b", c = root / "c";
  plant_library(FakeVariant::complete, a, kPlain);
  plant_library(FakeVariant::complete, b, k2024);
  plant_library(FakeVariant::complete, c, k2022);
  {
    // The block ends the library's life before the next load, which would otherwise wait for it.
    auto library = load_device_library({a, b, c});
    ASSERT_TRUE(library) << library.error();
    EXPECT_EQ(library->origin(), (c / k2022).string());
  }
  // With the 2022 name gone, the 2024 one in b still beats the plain one in a, although a comes
  // first.
  std::filesystem::remove(c / k2022);
  {
    auto library = load_device_library({a, b, c});
    ASSERT_TRUE(library) << library.error();
    EXPECT_EQ(library->origin(), (b / k2024).string());
  }
}

TEST(DeviceLibraryLoading, EarlierFolderWinsForTheSameFileName) {
  TempFolder root;
  plant_library(FakeVariant::complete, root / "resources/dlls");
  plant_library(FakeVariant::complete, root / "program");
  auto library = load_device_library({root / "resources/dlls", root / "missing", root / "program"});
  ASSERT_TRUE(library) << library.error();
  EXPECT_EQ(library->origin(), (root / "resources/dlls" / k2022).string());
}

// The second folder holds a loadable copy, so a search that went on after the failure would
// succeed here. No companions are passed, which is why the text says that all of them appear
// present.
TEST(DeviceLibraryLoading, AnExistingCandidateThatDoesNotLoadEndsTheSearch) {
  TempFolder root;
  write_file(root / "first" / k2022, "this is not a shared library\n");
  plant_library(FakeVariant::complete, root / "second");
  auto library = load_device_library({root / "first", root / "second"});
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error(), "Failed to load " + k2022 + " from '" + (root / "first" / k2022).string() +
                                 "': LoadLibraryExW failed\n\nAll companion DLLs appear present. Check that "
                                 "the Visual C++ Redistributable (x64) is installed.");
}

TEST(DeviceLibraryLoading, NothingFoundGivesTheNotFoundText) {
  TempFolder root;
  // This library lies in a subfolder of a searched folder and must not be found: the search does
  // not descend.
  plant_library(FakeVariant::complete, root / "elsewhere");
  auto library = load_device_library({root.path(), root / "missing"});
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error(),
            "Kelvane DLL not found.\n\n"
            "Place these files next to the application (or in a 'dlls' subfolder):\n"
            "  \u2022 Kelvane-2022-64-ReleaseU.so  (from DLL-2022 folder)\n\n"
            "Download the VANTOR SDK from: " PACEWISE_TEST_SDK_URL);
  EXPECT_EQ(library.error(), device_library_not_found_text());
}

TEST(DeviceLibraryLoading, CompanionLibrariesAreCheckedBesideTheCandidate) {
  TempFolder root;
  const std::vector<std::string> companions = {"libiconv-2.so", "libxml2-2.so", "libz.so"};
  // An empty file is enough, as only its presence is checked. The one in the middle of the list
  // exists, so the warning and the error must name the first and third, in the given order.
  write_file(root / "libxml2-2.so", "");
  write_file(root / k2022, "not loadable");
  ::testing::internal::CaptureStderr();
  auto library = load_device_library({root.path()}, companions);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[fof_parser] WARNING: companion DLLs missing from '" +
                                                          root.path().string() +
                                                          "': [\"libiconv-2.so\", \"libz.so\"]\n");
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error(),
            "Failed to load " + k2022 + " from '" + (root / k2022).string() +
                "': LoadLibraryExW failed\n\nThe following companion DLLs are MISSING from '" +
                root.path().string() +
                "':\n  libiconv-2.so, libz.so\n\nCopy them from the VANTOR "
                "SDK's '64' folder.");

  // Missing companions only warn: a library that loads is used.
  plant_library(FakeVariant::complete, root.path());
  ::testing::internal::CaptureStderr();
  auto loaded = load_device_library({root.path()}, companions);
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(loaded);
}

TEST(DeviceLibraryLoading, NotFoundTextListsTheCompanions) {
  TempFolder root;
  auto library = load_device_library({root.path()}, {"libiconv-2.dll", "pthreadVC2_x64.dll"});
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error(),
            "Kelvane DLL not found.\n\n"
            "Place these files next to the application (or in a 'dlls' subfolder):\n"
            "  \u2022 Kelvane-2022-64-ReleaseU.so  (from DLL-2022 folder)\n"
            "  \u2022 libiconv-2.dll\n"
            "  \u2022 pthreadVC2_x64.dll\n\n"
            "Download the VANTOR SDK from: " PACEWISE_TEST_SDK_URL);
}

// The current folder and the environment belong to the whole process, so both are saved and put
// back for the tests that follow.
TEST(DeviceLibraryLoading, NeverFromTheCurrentFolderOrTheLoadersSearchPath) {
  // A library planted in the current folder, which empty LD_LIBRARY_PATH entries name.
  TempFolder root;
  plant_library(FakeVariant::complete, root / "planted");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root / "planted");
  const char* saved = std::getenv("LD_LIBRARY_PATH");
  // Copied now, because setenv may invalidate the pointer that getenv returned.
  const std::string saved_value = saved ? saved : "";
  for (const char* search_path : {"", ":", "a::b", ":/usr/lib", "/usr/lib:"}) {
    setenv("LD_LIBRARY_PATH", search_path, 1);
    // The entries "." and "" would name the planted folder if relative folders were accepted. An
    // empty folder joined with a file name also leaves a bare name, which dlopen looks up along
    // its own search path.
    for (const std::vector<std::filesystem::path>& folders :
         {std::vector<std::filesystem::path>{}, {"."}, {""}, {"planted/.."}, {root / "missing"}}) {
      auto library = load_device_library(folders);
      // EXPECT rather than ASSERT, so that a failure still reaches the restoring code below.
      EXPECT_FALSE(library) << search_path << " " << (folders.empty() ? "" : folders[0].string());
    }
  }
  // A variable that was unset is removed again rather than left empty, since the two states
  // differ.
  if (saved)
    setenv("LD_LIBRARY_PATH", saved_value.c_str(), 1);
  else
    unsetenv("LD_LIBRARY_PATH");
  std::filesystem::current_path(previous);
  // Named absolutely, the same folder is a program folder like any other.
  EXPECT_TRUE(load_device_library({root / "planted"}));
}

TEST(DeviceLibraryLoading, ReleaseUnloadsTheLibrary) {
  FakeLibraryLog log;
  TempFolder root;
  plant_library(FakeVariant::complete, root.path());
  // The library goes out of scope at the end of each round. The second "load" in the log shows
  // that the first round really unloaded it and that loading again works.
  for (int round = 0; round < 2; ++round) {
    auto library = load_device_library({root.path()});
    ASSERT_TRUE(library) << library.error();
  }
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"load", "unload", "load", "unload"}));
}

TEST(DeviceLibraryLoading, OneLoadedLibraryAtATimeInTheProcess) {
  TempFolder root;
  plant_library(FakeVariant::complete, root.path());
  // Held in an optional so that it can be released in the middle of the test.
  auto first = std::make_optional(load_device_library({root.path()}));
  ASSERT_TRUE(*first);
  std::atomic<bool> second_loaded{false};
  std::atomic<pid_t> other_thread{0};
  std::thread other([&] {
    // The kernel's thread id, which /proc uses; std::thread's own id is not that number. It is
    // published before the load, because afterwards this thread is blocked.
    other_thread = static_cast<pid_t>(::syscall(SYS_gettid));
    auto second = load_device_library({root.path()});
    second_loaded = second.ok();
  });
  while (other_thread.load() == 0) std::this_thread::yield();
  // The second import waits for the first to release the library: its thread is asleep on the lock.
  EXPECT_TRUE(wait_until_asleep_on_a_lock(other_thread.load()));
  // EXPECT, not ASSERT: returning here would destroy a joinable std::thread, which terminates the
  // program.
  EXPECT_FALSE(second_loaded.load());
  // Must come before the join, or this thread would wait for the other while the other waits for
  // the library.
  first.reset();
  other.join();
  EXPECT_TRUE(second_loaded.load());
}

// Gives each test its own folder, log and fake variant. The library is a local of the test body,
// so it is released before these members are destroyed.
class BoundFakeLibrary : public ::testing::Test {
 protected:
  Result<DeviceLibrary> load(FakeVariant variant) {
    plant_library(variant, root_.path());
    return load_device_library({root_.path()});
  }
  // Writes to the same path each time, so a description must be opened before the next one
  // replaces it.
  std::string describe(const std::string& text) {
    const auto path = root_ / "session.xrk";
    write_file(path, text);
    return path.string();
  }
  TempFolder root_;
  FakeLibraryLog log_;
};

TEST_F(BoundFakeLibrary, OpenFailuresCarryTheCodeAndTheLibrarysReason) {
  auto library = load(FakeVariant::complete);
  ASSERT_TRUE(library);
  // Codes of zero and below are failures, and the byte \xff, invalid in UTF-8, comes out as U+FFFD
  // in the message.
  auto path = describe("open\t0\tBad header \xff\n");
  auto index = device_open_file(*library, path);
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error(), "Kelvane failed to open file '" + path + "' (code 0). Bad header \ufffd");

  // \N makes the fake answer a null pointer; the message then ends after the code with an empty
  // reason.
  path = describe("open\t-6\t\\N\n");
  index = device_open_file(*library, path);
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error(), "Kelvane failed to open file '" + path + "' (code -6). ");

  // The length is given because a plain C string would end at the null byte: 6 characters, the
  // null and 5 more make 12. This path is refused before the library sees it, so it uses up no
  // index and the next open gets 3, after two failed ones.
  index = device_open_file(*library, std::string("/tmp/a\0b.xrk", 12));
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error(), "File path contains null bytes");

  path = describe("laps\t3\n");
  index = device_open_file(*library, path);
  ASSERT_TRUE(index) << index.error();
  EXPECT_EQ(*index, 3);  // every open uses up an index, also the ones that failed
  // This 3 comes from the "laps" line, not from the index.
  EXPECT_EQ(*device_laps_count(*library, *index), 3);
}

TEST_F(BoundFakeLibrary, MissingExportsNameThemselves) {
  // A missing export does not stop the library from loading; it is reported by the call that needs
  // it.
  auto library = load(FakeVariant::no_open);
  ASSERT_TRUE(library);
  auto index = device_open_file(*library, describe(""));
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error(), "open_file not found in DLL: GetProcAddress failed");
  EXPECT_EQ(device_laps_count(*library, 1).ok(), true);  // the other exports are there
}

TEST_F(BoundFakeLibrary, OptionalExportsMissing) {
  auto library = load(FakeVariant::no_optional);
  ASSERT_TRUE(library);
  auto index = device_open_file(*library, describe("open\t0\tnot shown\n"));
  ASSERT_FALSE(index);
  EXPECT_NE(index.error().find("(code 0). "), std::string::npos);
  EXPECT_EQ(index.error().substr(index.error().size() - 2), ". ");  // no get_last_open_error

  index = device_open_file(*library, describe("ch\tRPM\trpm\t0:1\n"));
  ASSERT_TRUE(index);
  EXPECT_EQ(device_laps_count(*library, *index).error(), "get_laps_count not found: GetProcAddress failed");
  // The channel set selects a family of exports, and the error names the exact one that was looked
  // up.
  EXPECT_EQ(device_channels_count(*library, ChannelSet::gps, *index).error(),
            "get_GPS_channels_count not found: GetProcAddress failed");
  EXPECT_EQ(device_channel_name(*library, ChannelSet::gps_raw, *index, 0).error(),
            "get_GPS_raw_channel_name not found: GetProcAddress failed");
  EXPECT_EQ(device_channel_units(*library, ChannelSet::logger, *index, 0).error(),
            "get_channel_units not found: GetProcAddress failed");
  device_close_file(*library, *index);  // close_file_i is missing: nothing happens
}

TEST_F(BoundFakeLibrary, TextsAreCopiedBeforeTheLibraryReusesItsBuffer) {
  auto library = load(FakeVariant::complete);
  ASSERT_TRUE(library);
  auto index = device_open_file(*library, describe("gps\tGPS Speed\tm/s\t0:1\n"
                                                   "gps\tGPS Heading\tdeg\t0:1\n"
                                                   "ch\t\\N\t\\N\t0:1\n"
                                                   "ch\tBad \xc3\x28 name\t\xe2\x82\t0:1\n"));
  ASSERT_TRUE(index);
  // All four texts are fetched before the first comparison. Checked one by one, a pointer into the
  // library's reused buffer would still look right.
  auto first = device_channel_name(*library, ChannelSet::gps, *index, 0);
  auto first_units = device_channel_units(*library, ChannelSet::gps, *index, 0);
  auto second = device_channel_name(*library, ChannelSet::gps, *index, 1);
  auto second_units = device_channel_units(*library, ChannelSet::gps, *index, 1);
  EXPECT_EQ(*first, "GPS Speed");
  EXPECT_EQ(*first_units, "m/s");
  EXPECT_EQ(*second, "GPS Heading");
  EXPECT_EQ(*second_units, "deg");

  EXPECT_FALSE(device_channel_name(*library, ChannelSet::logger, *index, 0));  // NULL name
  // Units may be absent: null gives an empty text here, while a null name fails the call.
  EXPECT_EQ(*device_channel_units(*library, ChannelSet::logger, *index, 0), "");
  // \xc3 starts a two-byte character but "(" cannot continue it, so only \xc3 is replaced and "("
  // stays. The cut-off \xe2\x82 below becomes a single U+FFFD.
  EXPECT_EQ(*device_channel_name(*library, ChannelSet::logger, *index, 1), "Bad \ufffd( name");
  EXPECT_EQ(*device_channel_units(*library, ChannelSet::logger, *index, 1), "\ufffd");
  device_close_file(*library, *index);
}

TEST_F(BoundFakeLibrary, SamplesProtocol) {
  auto library = load(FakeVariant::complete);
  ASSERT_TRUE(library);
  // Samples are written as time:value. "count" sets the number the fake reports, "short" how many
  // samples it copies, and "fail" makes the samples call fail.
  auto index = device_open_file(*library, describe("ch\tA\t\t0:1 0.5:2 1:3\n"
                                                   "ch\tB\t\t0:1 0.5:2\tcount:0\n"
                                                   "ch\tC\t\t0:1 0.5:2\tcount:-2\n"
                                                   "ch\tD\t\t0:1 0.5:2 1:3 1.5:4\tshort:2\n"
                                                   "ch\tE\t\t0:1\tfail\n"
                                                   "gps\tF\t\t0:1\tfail\n"
                                                   "raw\tG\t\t0:1\tfail\n"
                                                   "raw\tH\t\t0:1 1:2\tcount:1\n"));
  ASSERT_TRUE(index);
  auto a = device_channel_samples(*library, ChannelSet::logger, *index, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->times, (SampleColumn{0, 0.5, 1}));
  EXPECT_EQ(a->values, (SampleColumn{1, 2, 3}));

  // Reported counts of 0 (B) and -2 (C) both give an empty channel, not an error.
  for (int empty : {1, 2}) {
    auto pair = device_channel_samples(*library, ChannelSet::logger, *index, empty);
    ASSERT_TRUE(pair);
    EXPECT_TRUE(pair->times.empty());
    EXPECT_TRUE(pair->values.empty());
  }
  // A short copy keeps what was written: no trailing zero times after the real ones.
  auto d = device_channel_samples(*library, ChannelSet::logger, *index, 3);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->times, (SampleColumn{0, 0.5}));
  EXPECT_EQ(d->values, (SampleColumn{1, 2}));

  // The number in the message counts within the channel's own set: E is logger channel 4, F is GPS
  // channel 0.
  EXPECT_EQ(device_channel_samples(*library, ChannelSet::logger, *index, 4).error(),
            "get_channel_samples failed for channel 4");
  EXPECT_EQ(device_channel_samples(*library, ChannelSet::gps, *index, 0).error(),
            "get_GPS_channel_samples failed for channel 0");
  EXPECT_EQ(device_channel_samples(*library, ChannelSet::gps_raw, *index, 0).error(),
            "get_GPS_raw_channel_samples failed for channel 0");
  auto h = device_channel_samples(*library, ChannelSet::gps_raw, *index, 1);
  ASSERT_TRUE(h);
  // Two samples are described but the reported count is 1, so only the first is returned.
  EXPECT_EQ(h->times, (SampleColumn{0}));
  device_close_file(*library, *index);

  // The samples function is never called for an empty channel.
  std::vector<std::string> sample_calls;
  for (const auto& line : log_.lines())
    if (line.rfind("samples", 0) == 0) sample_calls.push_back(line);
  // Logger channels 1 and 2 are absent from the calls; the failing ones do appear.
  EXPECT_EQ(sample_calls, (std::vector<std::string>{"samples ch 0", "samples ch 3", "samples ch 4",
                                                    "samples gps 0", "samples raw 0", "samples raw 1"}));
}

TEST_F(BoundFakeLibrary, MissingSamplesExportsFailTheCall) {
  auto library = load(FakeVariant::no_samples);
  ASSERT_TRUE(library);
  // Each channel holds one sample, so none is the empty case that returns without calling the
  // samples function. The GPS set lacks its count export and the other two their samples export,
  // which covers both lookups.
  auto index = device_open_file(*library, describe("gps\tS\t\t0:1\nch\tS\t\t0:1\nraw\tS\t\t0:1\n"));
  ASSERT_TRUE(index);
  EXPECT_EQ(device_channel_samples(*library, ChannelSet::gps, *index, 0).error(),
            "get_GPS_channel_samples_count not found: GetProcAddress failed");
  EXPECT_EQ(device_channel_samples(*library, ChannelSet::logger, *index, 0).error(),
            "get_channel_samples not found: GetProcAddress failed");
  EXPECT_EQ(device_channel_samples(*library, ChannelSet::gps_raw, *index, 0).error(),
            "get_GPS_raw_channel_samples not found: GetProcAddress failed");
  device_close_file(*library, *index);
}

}  // namespace
}  // namespace pacewise::fof
