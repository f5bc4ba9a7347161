// The C interface of the shared library, loaded and called as the desktop program does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "testing/devicelib/device_library.h"
#include "testing/devicelib/test_script.h"
#include "testing/devicelib/zlib_stream.h"

namespace fs = std::filesystem;

namespace {

// Two arrays in step: times[i], in seconds, belongs to values[i].
struct Samples {
  std::vector<double> times, values;
};

// Gives a test its own freshly loaded library and two folders: temp_ receives the work folders,
// data_ the input files. They are kept apart so that a test can demand an empty temp_ while its
// inputs are still there.
class CInterface : public ::testing::Test {
 protected:
  // TMPDIR is set before the library is loaded, so the library sees the test's folder no matter
  // when it reads the variable.
  void SetUp() override {
    // Work folders go to a temp folder of this test, so that what opening leaves is visible.
    setenv("TMPDIR", temp_.Path().c_str(), 1);
    library_ = std::make_unique<DeviceLibrary>(DEVICELIB_TEST_PARSER_PATH);
  }
  void TearDown() override {
    // Unloads while TMPDIR is still set and temp_ still exists, since unloading with files open
    // deletes their stores. The folder members are destroyed later, after TearDown.
    library_.reset();
    unsetenv("TMPDIR");
  }

  std::string Write(const std::string& name, const TestScript& script) {
    const std::string path = data_.File(name);
    script.WriteTo(path);
    return path;
  }
  // Asks for the count, sizes both arrays by it and passes the same count back, which the logger
  // call demands exactly. An error code such as -3 is clamped to 0 for the vectors, because a
  // negative size would turn into a huge one, but it is passed on unclamped.
  Samples Read(const char* countName, const char* samplesName, int file, int channel) {
    const int count = library_->SamplesCount(countName, file, channel);
    Samples samples{std::vector<double>(std::max(count, 0)), std::vector<double>(std::max(count, 0))};
    EXPECT_EQ(
        library_->Samples(samplesName, file, channel, samples.times.data(), samples.values.data(), count),
        count);
    return samples;
  }
  // Logger channels only; the two GPS sets go through Read with their own function names.
  Samples Channel(int file, int channel) {
    return Read("get_channel_samples_count", "get_channel_samples", file, channel);
  }
  // Looks at direct children only, which is enough to tell whether a work folder was left behind.
  std::vector<std::string> TempEntries() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(temp_.Path())) found.push_back(entry.path().string());
    return found;
  }
  // Searches the work folders too. The extension includes its dot and is compared
  // case-sensitively; the order found is unspecified, so callers rely on the number of files or on
  // a single match.
  std::vector<std::string> WorkFiles(const std::string& extension) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.Path())) {
      if (entry.path().extension() == extension) found.push_back(entry.path().string());
    }
    return found;
  }

  ScopedTempFolder temp_;
  ScopedTempFolder data_;
  std::unique_ptr<DeviceLibrary> library_;
};

// Two float channels of one name, one other float channel and a double channel, from 5 s on.
TestScript LoggerScript() {
  // Samples takes the start and the step in microseconds: the second Speed source starts at
  // 8000000, so it continues the first one, whose samples lie at 5 s and 6 s. Many tests rest on
  // these numbers: four declared channels, two exported names, three laps.
  return TestScript()
      .Channel("RPM", "rpm", 100000)
      .Samples(5000000, 100000, {1000, 1100, 1200, 1300})
      .Channel("Speed", "km/h", 200000)
      .Samples(5000000, 1000000, {10, 20})
      .Channel("Latitude", "deg", 100000, true)
      .Samples(5000000, 100000, {45.1, 45.2})
      .Channel("Speed", "km/h", 200000)
      .Samples(8000000, 1000000, {30})
      .Lap(1, 1, 5000000, 6000000, 1000000, 6000000)
      .Lap(1, 2, 6000000, 7000000, 1000000, 7000000)
      .Lap(2, 1, 7000000, 8000000, 1000000, 8000000);
}

}  // namespace

// Four channels are declared but two are counted: both Speed sources share one entry, and the
// double channel Latitude is not exported here.
TEST_F(CInterface, LoggerChannelsCountNamesUnitsAndSamplesFromZero) {
  const int file = library_->OpenFile(Write("run.xrk", LoggerScript()));
  // A freshly loaded library numbers its opens from 1.
  ASSERT_EQ(file, 1) << library_->LastOpenError();
  EXPECT_EQ(library_->LastOpenError(), "");
  EXPECT_EQ(library_->LapsCount(file), 3);
  ASSERT_EQ(library_->Count("get_channels_count", file), 2);
  EXPECT_STREQ(library_->Text("get_channel_name", file, 0), "RPM");
  EXPECT_STREQ(library_->Text("get_channel_units", file, 0), "rpm");
  EXPECT_STREQ(library_->Text("get_channel_name", file, 1), "Speed");
  EXPECT_STREQ(library_->Text("get_channel_units", file, 1), "km/h");

  // The first sample, stored at 5000000 us, becomes time 0. The expected times are products rather
  // than literals such as 0.3, because the exact comparison would fail on a difference in the last
  // bit.
  const Samples rpm = Channel(file, 0);
  // Seconds as the stored microseconds times 1e-6.
  EXPECT_EQ(rpm.times, (std::vector<double>{0.0, 100000 * 1e-6, 200000 * 1e-6, 300000 * 1e-6}));
  EXPECT_EQ(rpm.values, (std::vector<double>{1000, 1100, 1200, 1300}));
  // The two sources of one name, one after the other.
  const Samples speed = Channel(file, 1);
  // The samples at 5, 6 and 8 s less the 5 s start; the gap between the two sources stays in the
  // times.
  EXPECT_EQ(speed.times, (std::vector<double>{0.0, 1.0, 3.0}));
  EXPECT_EQ(speed.values, (std::vector<double>{10, 20, 30}));
  // Asking again gives the same answer.
  EXPECT_EQ(Channel(file, 1).values, speed.values);
  // A successful close answers the index it was given.
  EXPECT_EQ(library_->CloseFile(file), file);
}

// Logger functions answer -1 for an unknown file and -3 for an unknown channel, while text
// functions answer null for both.
TEST_F(CInterface, BadIndicesAnswerTheirCodesAndTouchNothing) {
  const int file = library_->OpenFile(Write("run.xrk", LoggerScript()));
  ASSERT_GT(file, 0);
  // The nearest values outside the two valid channels, 0 and 1.
  for (int channel : {-1, 2}) {
    EXPECT_EQ(library_->Text("get_channel_name", file, channel), nullptr);
    EXPECT_EQ(library_->Text("get_channel_units", file, channel), nullptr);
    EXPECT_EQ(library_->SamplesCount("get_channel_samples_count", file, channel), -3);
    EXPECT_EQ(library_->Samples("get_channel_samples", file, channel, nullptr, nullptr, 0), -3);
  }
  // 0 is what a rejected open answers, so it must not work as a file index; file + 1 has not been
  // handed out yet.
  for (int other : {0, -1, file + 1}) {
    EXPECT_EQ(library_->Count("get_channels_count", other), -1);
    EXPECT_EQ(library_->LapsCount(other), -1);
    EXPECT_EQ(library_->Text("get_channel_name", other, 0), nullptr);
    EXPECT_EQ(library_->SamplesCount("get_channel_samples_count", other, 0), -1);
    EXPECT_EQ(library_->Samples("get_channel_samples", other, 0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(library_->CloseFile(other), -1);
  }

  // A count that is not the channel's leaves both arrays as they were.
  const int count = library_->SamplesCount("get_channel_samples_count", file, 0);
  ASSERT_EQ(count, 4);
  // Twice the four samples the channel has, so that a wrong write for count + 1 would still land
  // inside the arrays and show up as a changed -7.
  std::vector<double> times(8, -7.0), values(8, -7.0);
  // Logger samples are given for the exact count alone, so even a smaller one answers 0. The last
  // value is the smallest int, written as a subtraction because 2147483648 does not fit an int.
  for (int wrong : {count - 1, count + 1, -1, 0, -2147483647 - 1}) {
    EXPECT_EQ(library_->Samples("get_channel_samples", file, 0, times.data(), values.data(), wrong), 0)
        << wrong;
  }
  EXPECT_EQ(times, std::vector<double>(8, -7.0));
  EXPECT_EQ(values, std::vector<double>(8, -7.0));
  // Null arrays are refused with 0 even when the count is right.
  EXPECT_EQ(library_->Samples("get_channel_samples", file, 0, nullptr, nullptr, count), 0);
}

TEST_F(CInterface, SamePathTwiceIsOneOpenFile) {
  const std::string path = Write("run.xrk", LoggerScript());
  const int file = library_->OpenFile(path);
  ASSERT_GT(file, 0);
  // Not parsed again: what the file holds now does not matter.
  TestScript().Fail("must not be read").WriteTo(path);
  // The script now on disk would make a parse fail, so getting the same index back shows that the
  // open file was reused.
  EXPECT_EQ(library_->OpenFile(path), file);
  EXPECT_EQ(library_->Count("get_channels_count", file), 2);
  // One close ends the file although it was opened twice: opens of the same path are not counted,
  // and the second close finds nothing.
  EXPECT_EQ(library_->CloseFile(file), file);
  EXPECT_EQ(library_->CloseFile(file), -1);

  // Puts a readable script back, as the path still holds the failing one.
  LoggerScript().WriteTo(path);
  const int again = library_->OpenFile(path);
  // After the close the path is parsed as a new file with a higher index; the old index is not
  // handed out again.
  EXPECT_GT(again, file);
}

// The text of the path decides whether a file counts as open, not the file it leads to. Two
// spellings of one file are therefore two open files, and each has to be closed by its own index.
TEST_F(CInterface, PathsAreKeysByteForByte) {
  const std::string path = Write("run.xrk", LoggerScript());
  const int first = library_->OpenFile(path);
  const int doubledSlash = library_->OpenFile(data_.Path() + "/run.xrk");
  LoggerScript().WriteTo(data_.File("RUN.xrk"));
  const int otherCase = library_->OpenFile(data_.File("RUN.xrk"));
  EXPECT_GT(first, 0);
  EXPECT_GT(doubledSlash, first);
  EXPECT_GT(otherCase, doubledSlash);
  for (int file : {first, doubledSlash, otherCase}) EXPECT_EQ(library_->CloseFile(file), file);
}

TEST_F(CInterface, RejectedOpenGivesTheReasonAndStillUsesAnIndex) {
  // The reason has a two-byte UTF-8 character in it, which must come back byte for byte.
  EXPECT_EQ(library_->OpenFile(Write("bad.xrk", TestScript().Fail("Bad tag \xc3\xa9 at 12"))), 0);
  EXPECT_EQ(library_->LastOpenError(), "Bad tag \xc3\xa9 at 12");
  // The rejected open answered 0 but took index 1, so this one gets 2. Its success also clears the
  // earlier reason, and the upper-case extension is accepted.
  EXPECT_EQ(library_->OpenFile(Write("good.XRK", LoggerScript())), 2);
  EXPECT_EQ(library_->LastOpenError(), "");

  EXPECT_EQ(library_->OpenFile(Write("empty.xrk", TestScript())), 0);
  EXPECT_EQ(library_->LastOpenError(), "Zero length file");
}

// The script throws after a channel and a sample were delivered, so the stores already begun have
// to be removed as well. The exception must not cross the C interface.
TEST_F(CInterface, ParserThatThrowsIsARejectionNotACrash) {
  EXPECT_EQ(library_->OpenFile(Write("throws.xrk", TestScript().Channel("RPM", "rpm").Sample(0, 1).Throw())),
            0);
  EXPECT_NE(library_->LastOpenError().find("could not be read"), std::string::npos);
  EXPECT_TRUE(WorkFiles(".tmp").empty());
}

// A refused type answers -6 and leaves no error text, unlike a rejected file, which answers 0 with
// a reason.
TEST_F(CInterface, TypesOtherThanLoggerFilesAreRefused) {
  for (const char* name : {"notes.txt", "video.mp4", "run.csv", "run"}) {
    // None of these files was created: the name alone decides.
    EXPECT_EQ(library_->OpenFile(data_.File(name)), -6) << name;
    EXPECT_EQ(library_->LastOpenError(), "");
  }
  EXPECT_EQ(library_->OpenFile(nullptr), -6);
  // Null and empty paths count as refused types and, like the four names above, use up an index
  // each: 4 + 2 = 6, so the next open gets 7.
  EXPECT_EQ(library_->OpenFile(""), -6);
  // Six indices were used up.
  EXPECT_EQ(library_->OpenFile(Write("run.xrk", LoggerScript())), 7);
}

TEST_F(CInterface, CompressedFileIsInflatedIntoTheWorkFolderAndParsed) {
  const std::string path = data_.File("run.xrz");
  WriteFile(path, ZlibCompress(LoggerScript().Text()));
  const int file = library_->OpenFile(path);
  ASSERT_GT(file, 0) << library_->LastOpenError();
  EXPECT_EQ(library_->Count("get_channels_count", file), 2);
  // The inflated copy must not appear beside the user's file.
  EXPECT_FALSE(fs::exists(data_.File("run.xrk")));
  const auto inflated = WorkFiles(".xrk");
  ASSERT_EQ(inflated.size(), 1u);
  // Read before the close, since the copy lives as long as the open file.
  EXPECT_EQ(ReadFile(inflated[0]), LoggerScript().Text());
  library_->CloseFile(file);
  // The work folder goes with the file: channel stores and inflated copy.
  EXPECT_TRUE(TempEntries().empty());
}

// Covers four ways to fail: a stream that does not inflate, a parser that reports an error, a
// missing file and a parser that throws. The check comes after the last of them, so one folder
// left by any would fail it.
TEST_F(CInterface, FailedOpensLeaveNoWorkFolder) {
  WriteFile(data_.File("garbage.xrz"), "definitely not zlib");
  EXPECT_EQ(library_->OpenFile(data_.File("garbage.xrz")), 0);
  EXPECT_EQ(library_->OpenFile(Write("bad.xrk", TestScript().Fail("Bad tag"))), 0);
  EXPECT_EQ(library_->OpenFile(data_.File("missing.xrz")), 0);
  EXPECT_EQ(library_->OpenFile(Write("throws.xrk", TestScript().Channel("RPM", "rpm").Sample(0, 1).Throw())),
            0);
  EXPECT_TRUE(TempEntries().empty());
}

namespace {

// A work folder as an open makes it, its lock held by a child process until the child ends:
// at once (killed during an open) or when the answer's pipe closes (still at work).
struct LockingChild {
  // Stays -1 if a pipe could not be made, and is -1 too if the fork failed, so callers can test
  // for a value above 0.
  pid_t pid = -1;
  // Write end of the pipe the child waits on; closing it lets a staying child end.
  int release = -1;
};

// Uses a real process because the kernel drops a flock when its holder ends, while the folder and
// lock file remain, just as after a kill. One pipe reports that the lock is taken, the other keeps
// the child alive.
LockingChild LockInChild(const std::string& folder, bool stays) {
  fs::create_directories(folder + "/inner");
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    // O_EXCL makes the child fail if the folder already has a lock file. The child leaves by _exit
    // so that it does not run the exit handlers inherited from the test process.
    const int lock = ::open((folder + "/.owner.lock").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) ::_exit(1);
    char byte = 1;
    // Sent after the lock is held, so the parent cannot go on too early.
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    // Blocks until the parent closes its write end. The child closed its own copy above; with that
    // open, the end of the pipe would never be seen.
    if (stays) (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ::close(ready[1]);
  ::close(release[0]);
  // If the child fails before it writes, its end of the pipe closes and the read answers 0, so the
  // test reports a failure instead of hanging. That needs the parent's own write end closed first.
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  // Children forked later inherit this write end and would keep the pipe open. The test below
  // forks just one more, and that one has ended by the time the call returns.
  LockingChild child{pid, release[1]};
  // Waits for the end of the child, so the lock is certainly free when the folder is used as a
  // dead one.
  if (!stays) ::waitpid(pid, nullptr, 0);
  return child;
}

}  // namespace

// A folder goes when its name has the form of a work folder and its lock file exists but is free.
// The others each miss one condition: alive is still locked, other has a different name form,
// unlocked has no lock file, and the link is not a folder itself.
TEST_F(CInterface, WorkFoldersOfProcessesKilledDuringAnOpenGoAtTheNextStart) {
  const std::string dead = temp_.File("run-20240101_000000");
  const std::string alive = temp_.File("run-20240101_000001");
  const std::string other = temp_.File("not-a-work-folder");
  const std::string unlocked = temp_.File("old-20240101_000000");
  LockInChild(dead, false);
  const LockingChild working = LockInChild(alive, true);
  LockInChild(other, false);
  fs::create_directory(unlocked);
  // Points at the dead folder, whose name and free lock would qualify it; the link must be left
  // alone.
  fs::create_directory_symlink(dead, temp_.File("link-20240101_000000"));
  // Without a running child the alive folder would prove nothing.
  ASSERT_GT(working.pid, 0);

  const int file = library_->OpenFile(Write("run.xrk", LoggerScript()));
  ASSERT_GT(file, 0) << library_->LastOpenError();
  library_->CloseFile(file);
  EXPECT_FALSE(fs::exists(dead));
  // Looks at the inner folder, so that emptying the work folder would be noticed too.
  EXPECT_TRUE(fs::exists(alive + "/inner"));
  EXPECT_TRUE(fs::exists(other + "/inner"));
  EXPECT_TRUE(fs::exists(unlocked));
  // Checks the link itself: its target has been deleted, so fs::exists, which follows links, would
  // answer false.
  EXPECT_TRUE(fs::is_symlink(temp_.File("link-20240101_000000")));
  ::close(working.release);
  ::waitpid(working.pid, nullptr, 0);
}

TEST_F(CInterface, InflationBombIsRefusedWithAClearErrorAndNothingLeft) {
  // 64 MiB of zeros in about 64 KiB; the hook lowers the 4 GiB limit so the test writes little.
  const std::string path = data_.File("bomb.xrz");
  // 64 << 20 is 67108864 zero bytes, 64 times the limit set below.
  WriteFile(path, ZlibCompress(std::string(64 << 20, '\0'), 9));
  // 1 << 20 is 1048576, the number the error message must name.
  library_->Call<void>("devicelib_internal_set_inflation_limit", static_cast<unsigned long long>(1 << 20));
  EXPECT_EQ(library_->OpenFile(path), 0);
  EXPECT_EQ(library_->LastOpenError(), "The compressed file inflates to more than 1048576 bytes");
  EXPECT_TRUE(TempEntries().empty());
  // Within the limit the same library inflates and parses.
  WriteFile(data_.File("run.xrz"), ZlibCompress(LoggerScript().Text()));
  // The lowered limit still applies here; the small script stays below it, and the refusal before
  // has not spoiled later opens.
  EXPECT_GT(library_->OpenFile(data_.File("run.xrz")), 0) << library_->LastOpenError();
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a plain
// open would hang the test. The kind of file has to be checked without waiting.
TEST_F(CInterface, FifosAndFoldersAreRefusedAtOnceAndTheNextOpenRuns) {
  // One name for each type that opens: tagged, compressed tagged and drag-race analysis.
  for (const char* name : {"pipe.xrk", "pipe.xrz", "pipe.drk"}) {
    ASSERT_EQ(::mkfifo(data_.File(name).c_str(), 0600), 0) << name;
    EXPECT_EQ(library_->OpenFile(data_.File(name)), 0) << name;
    EXPECT_EQ(library_->LastOpenError(), "The file is not a regular file") << name;
  }
  fs::create_directory(data_.File("folder.xrk"));
  EXPECT_EQ(library_->OpenFile(data_.File("folder.xrk")), 0);
  EXPECT_EQ(library_->LastOpenError(), "The file is not a regular file");
  EXPECT_TRUE(TempEntries().empty());
  // Shows that the refusals left nothing that holds up a later open.
  EXPECT_GT(library_->OpenFile(Write("run.xrk", LoggerScript())), 0);
}

// ParserFactory takes the path as UTF-16, so bytes that are not valid UTF-8 must survive the way
// there and back. Replacing them by a substitute character would lead to a different file name.
TEST_F(CInterface, FileNamesThatAreNotUtf8AreOpenedAsTheyAre) {
  // Latin-1 "é", a lone continuation byte and a cut sequence: each byte reaches the file.
  for (const std::string name : {"caf\xe9.xrk", "run\x80.xrz", "lap\xe2\x82.xrk"}) {
    const std::string path = data_.File(name);
    // The compressed name takes the same test through the inflating path, where the input is
    // opened before the parser runs.
    if (name.ends_with(".xrz"))
      WriteFile(path, ZlibCompress(LoggerScript().Text()));
    else
      LoggerScript().WriteTo(path);
    const int file = library_->OpenFile(path);
    ASSERT_GT(file, 0) << library_->LastOpenError();
    EXPECT_EQ(library_->Count("get_channels_count", file), 2);
    EXPECT_EQ(library_->CloseFile(file), file);
  }
  EXPECT_TRUE(TempEntries().empty());
}

// A missing file and one that is no zlib stream both end with the message of an empty file,
// whereas exceeding the inflation limit has a message of its own.
TEST_F(CInterface, CompressedFilesThatCannotBeReadOrAreNoStreamsAreRefusedByTheReader) {
  WriteFile(data_.File("garbage.xrz"), "definitely not zlib");
  for (const char* name : {"missing.xrz", "garbage.xrz"}) {
    EXPECT_EQ(library_->OpenFile(data_.File(name)), 0) << name;
    EXPECT_EQ(library_->LastOpenError(), "Zero length file") << name;
  }
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(CInterface, ClosingAFileDeletesItsChannelStores) {
  const int file = library_->OpenFile(Write("run.xrk", LoggerScript()));
  ASSERT_GT(file, 0);
  // One store per declared channel: both Speed sources have their own, and Latitude has one
  // although it is not exported.
  EXPECT_EQ(WorkFiles(".tmp").size(), 4u);
  library_->CloseFile(file);
  EXPECT_TRUE(WorkFiles(".tmp").empty());
}

TEST_F(CInterface, UnloadingWithFilesOpenDeletesTheirStoresAndReloadStartsAfresh) {
  ASSERT_EQ(library_->OpenFile(Write("a.xrk", LoggerScript())), 1);
  ASSERT_EQ(library_->OpenFile(Write("b.xrk", LoggerScript())), 2);
  // Leaves an error text behind, to show below that it does not outlive the library.
  EXPECT_EQ(library_->OpenFile(Write("c.xrk", TestScript().Fail("kept until the next open"))), 0);
  // Two open files with four channels each; the rejected third adds none.
  EXPECT_EQ(WorkFiles(".tmp").size(), 8u);
  library_.reset();
  // Has to hold for the rest to mean anything: if the library stayed in memory, loading it again
  // would return the same copy with its old state.
  EXPECT_FALSE(DeviceLibrary::IsLoaded(DEVICELIB_TEST_PARSER_PATH));
  EXPECT_TRUE(WorkFiles(".tmp").empty());

  library_ = std::make_unique<DeviceLibrary>(DEVICELIB_TEST_PARSER_PATH);
  EXPECT_EQ(library_->LastOpenError(), "");
  EXPECT_EQ(library_->Count("get_channels_count", 1), -1);
  // The numbering starts at 1 again, and the path is not taken for the file that was open before
  // the unload.
  EXPECT_EQ(library_->OpenFile(data_.File("a.xrk")), 1);
}

// Double channels are not offered as logger channels, so a file with nothing else has a count of
// 0, which is no error.
TEST_F(CInterface, FileWithoutFloatChannelsExportsNone) {
  const int file = library_->OpenFile(
      Write("doubles.xrk", TestScript().Channel("Latitude", "deg", 0, true).Samples(0, 100000, {1, 2})));
  ASSERT_GT(file, 0);
  EXPECT_EQ(library_->Count("get_channels_count", file), 0);
  EXPECT_EQ(library_->LapsCount(file), 0);
}

// GPS: two sources of which the better one is exported; the file runs from 0 to 60 s.
namespace {
// Fix takes the time in the file and the ITOW in milliseconds, the week, position in cm, velocity
// in cm/s and the satellites. The better source, GPS2, has its last fix at 60500 ms, after the
// last RPM sample at 60 s.
TestScript GpsScript() {
  return TestScript()
      .Channel("RPM", "rpm", 100000)
      .Samples(0, 60000000, {1000, 2000})
      .Gps("GPS", 180)
      .Fix(0, 100, 2300, 1, 1, 1, 0, 0, 0, 4)
      .Fix(60000, 60100, 2300, 1, 1, 1, 0, 0, 0, 4)
      .Gps("GPS2", 250)
      .Fix(0, 500000, 2301, 100000, 200000, 300000, 300, 400, 0, 7)
      .Fix(30000, 530000, 2301, 100000, 200000, 300000, 600, 800, 0, 8)
      .Fix(60500, 560500, 2301, -123456, 200000, 300000, 600, 800, 0, 9);
}
}  // namespace

TEST_F(CInterface, GpsChannelsOfTheBestSourceResampledOverTheFile) {
  const int file = library_->OpenFile(Write("gps.xrk", GpsScript()));
  ASSERT_GT(file, 0);
  // Names are null until the count function has been called, as that call computes the channels.
  EXPECT_EQ(library_->Text("get_GPS_channel_name", file, 0), nullptr);  // not computed yet
  const int count = library_->Count("get_GPS_channels_count", file);
  ASSERT_EQ(count, 12);
  // Asking again neither duplicates channels nor samples.
  EXPECT_EQ(library_->Count("get_GPS_channels_count", file), 12);

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GPS Speed", "m/s"},      {"GPS Nsat", "#"},         {"GPS LatAcc", "g"},     {"GPS LonAcc", "g"},
      {"GPS Slope", "deg"},      {"GPS Heading", "deg"},    {"GPS Gyro", "deg/s"},   {"GPS Altitude", "m"},
      {"GPS PosAccuracy", "cm"}, {"GPS SpdAccuracy", "cm"}, {"GPS Latitude", "deg"}, {"GPS Longitude", "deg"},
  };
  for (int n = 0; n < count; ++n) {
    EXPECT_EQ(library_->Text("get_GPS_channel_name", file, n), expected[n].first);
    EXPECT_EQ(library_->Text("get_GPS_channel_units", file, n), expected[n].second);
  }
  // Texts live until the next call of the same function.
  const char* name = library_->Text("get_GPS_channel_name", file, 0);
  EXPECT_STREQ(name, "GPS Speed");

  // The file is 61 s long on the common axis: 611 samples from 0.0 to 61.0 s.
  const Samples speed = Read("get_GPS_channel_samples_count", "get_GPS_channel_samples", file, 0);
  // 61 s in steps of 0.1 s are 610 steps, plus the sample at 0.
  ASSERT_EQ(speed.times.size(), 611u);
  EXPECT_DOUBLE_EQ(speed.times[0], 0.0);
  EXPECT_DOUBLE_EQ(speed.times[1], 0.1);
  EXPECT_DOUBLE_EQ(speed.times[610], 61.0);
  EXPECT_DOUBLE_EQ(speed.values[0], 5.0);  // |(3, 4)| m/s of the better source
  // Sample 300 lies at 30.0 s, where the second fix has (600, 800) cm/s, a length of 1000 cm/s or
  // 10 m/s.
  EXPECT_DOUBLE_EQ(speed.values[300], 10.0);
  const Samples satellites = Read("get_GPS_channel_samples_count", "get_GPS_channel_samples", file, 1);
  // At 29.9 s the count is still that of the first fix: satellites are held until the next fix,
  // not interpolated.
  EXPECT_EQ(satellites.values[299], 7.0);
  EXPECT_EQ(satellites.values[300], 8.0);

  std::vector<double> times(700, -1.0), values(700, -1.0);
  // Here the count is the room in the arrays: 700 gives the 611 samples there are and leaves the
  // rest untouched, where the logger call would answer 0.
  EXPECT_EQ(library_->Samples("get_GPS_channel_samples", file, 0, times.data(), values.data(), 700), 611);
  EXPECT_EQ(times[611], -1.0);
  EXPECT_EQ(library_->Samples("get_GPS_channel_samples", file, 0, times.data(), values.data(), 0), 0);
  EXPECT_EQ(library_->Samples("get_GPS_channel_samples", file, 0, times.data(), values.data(), -5), 0);
  // Less room than samples gives the first ones that fit.
  EXPECT_EQ(library_->Samples("get_GPS_channel_samples", file, 0, times.data(), values.data(), 2), 2);

  // For a channel outside the set the count function answers -3 but the samples function -4,
  // unlike the logger functions, which both answer -3.
  for (int outside : {-1, 12}) {
    EXPECT_EQ(library_->Text("get_GPS_channel_name", file, outside), nullptr);
    EXPECT_EQ(library_->Text("get_GPS_channel_units", file, outside), nullptr);
    EXPECT_EQ(library_->SamplesCount("get_GPS_channel_samples_count", file, outside), -3);
    EXPECT_EQ(library_->Samples("get_GPS_channel_samples", file, outside, times.data(), values.data(), 5),
              -4);
    // Outside the set whatever the arrays, as for the logger channels.
    EXPECT_EQ(library_->Samples("get_GPS_channel_samples", file, outside, nullptr, nullptr, 5), -4);
  }
  EXPECT_EQ(library_->Count("get_GPS_channels_count", 99), -1);
  EXPECT_EQ(library_->Text("get_GPS_channel_name", 99, 0), nullptr);
  EXPECT_EQ(library_->SamplesCount("get_GPS_channel_samples_count", 99, 0), -1);
  EXPECT_EQ(library_->Samples("get_GPS_channel_samples", 99, 0, times.data(), values.data(), 5), -1);
}

// The raw set keeps the fixes at their own times, without resampling, and converts cm to m and
// cm/s to m/s.
TEST_F(CInterface, RawGpsChannelsOneSamplePerFix) {
  const int file = library_->OpenFile(Write("gps.xrk", GpsScript()));
  ASSERT_GT(file, 0);
  EXPECT_EQ(library_->Text("get_GPS_raw_channel_name", file, 0), nullptr);  // not collected yet
  // -2 means the raw channels have not been collected yet; the count call on the next line does
  // that.
  EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", file, 0), -2);
  ASSERT_EQ(library_->Count("get_GPS_raw_channels_count", file), 9);
  EXPECT_EQ(library_->Count("get_GPS_raw_channels_count", file), 9);

  const char* names[] = {"ECEF position_X", "ECEF position_Y", "ECEF position_Z", "ECEF velocity_X",
                         "ECEF velocity_Y", "ECEF velocity_Z", "N Satellites",    "ITOW",
                         "Week N"};
  const char* units[] = {"m", "m", "m", "m/s", "m/s", "m/s", "#", "ms", "#"};
  for (int k = 0; k < 9; ++k) {
    EXPECT_STREQ(library_->Text("get_GPS_raw_channel_name", file, k), names[k]);
    EXPECT_STREQ(library_->Text("get_GPS_raw_channel_units", file, k), units[k]);
    // Three are the fixes of GPS2; the two of the other source are not mixed in.
    EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", file, k), 3) << k;
  }
  const Samples x = Read("get_GPS_raw_channel_samples_count", "get_GPS_raw_channel_samples", file, 0);
  EXPECT_EQ(x.times, (std::vector<double>{0.0, 30.0, 60.5}));
  // -123456 cm is -1234.56 m; the sign has to survive.
  EXPECT_DOUBLE_EQ(x.values[2], -1234.56);
  EXPECT_DOUBLE_EQ(
      Read("get_GPS_raw_channel_samples_count", "get_GPS_raw_channel_samples", file, 3).values[0], 3.0);
  EXPECT_EQ(Read("get_GPS_raw_channel_samples_count", "get_GPS_raw_channel_samples", file, 6).values,
            (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(Read("get_GPS_raw_channel_samples_count", "get_GPS_raw_channel_samples", file, 7).values,
            (std::vector<double>{500000, 530000, 560500}));
  EXPECT_EQ(Read("get_GPS_raw_channel_samples_count", "get_GPS_raw_channel_samples", file, 8).values,
            (std::vector<double>{2301, 2301, 2301}));

  double times[4] = {-1, -1, -1, -1}, values[4] = {-1, -1, -1, -1};
  // As with the computed GPS channels, a smaller count gives the first samples, and the third
  // entry keeps its -1.
  EXPECT_EQ(library_->Samples("get_GPS_raw_channel_samples", file, 0, times, values, 2), 2);
  EXPECT_EQ(times[2], -1.0);
  EXPECT_EQ(library_->Samples("get_GPS_raw_channel_samples", file, 0, times, values, 0), 0);
  EXPECT_EQ(library_->Samples("get_GPS_raw_channel_samples", file, 0, times, values, -1), 0);
  EXPECT_EQ(library_->Text("get_GPS_raw_channel_name", file, 9), nullptr);
  EXPECT_EQ(library_->Text("get_GPS_raw_channel_units", file, -1), nullptr);
  EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", file, 9), -3);
  EXPECT_EQ(library_->Samples("get_GPS_raw_channel_samples", file, 9, times, values, 4), -4);
  EXPECT_EQ(library_->Count("get_GPS_raw_channels_count", 99), -1);
  EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", 99, 0), -1);
  EXPECT_EQ(library_->Samples("get_GPS_raw_channel_samples", 99, 0, times, values, 4), -1);
}

TEST_F(CInterface, FileWithoutUsableGpsHasAnEmptyGpsSet) {
  const int file =
      library_->OpenFile(Write("nogps.xrk", LoggerScript().Gps("GPS", 0).Fix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
  ASSERT_GT(file, 0);
  EXPECT_EQ(library_->Count("get_GPS_channels_count", file), 0);
  EXPECT_EQ(library_->Text("get_GPS_channel_name", file, 0), nullptr);
  // The raw count is 9 even without usable fixes, so it does not prove that there is data: names
  // are null and sample calls answer -2, as before collecting.
  EXPECT_EQ(library_->Count("get_GPS_raw_channels_count", file), 9);
  EXPECT_EQ(library_->Text("get_GPS_raw_channel_name", file, 0), nullptr);
  EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", file, 0), -2);
  EXPECT_EQ(library_->Samples("get_GPS_raw_channel_samples", file, 0, nullptr, nullptr, 0), -2);
}

// The library as shipped: everything that needs no reader of its own.
TEST(ShippedLibrary, RefusesWhatItCannotOpenAndUnloadsCompletely) {
  ScopedTempFolder temp;
  setenv("TMPDIR", temp.Path().c_str(), 1);
  {
    // The inner scope unloads the library before the check that it is gone.
    DeviceLibrary library(DEVICELIB_PATH);
    EXPECT_EQ(library.LastOpenError(), "");
    EXPECT_EQ(library.OpenFile(temp.File("notes.txt")), -6);
    EXPECT_EQ(library.OpenFile(nullptr), -6);
    EXPECT_EQ(library.OpenFile(temp.File("missing.xrz")), 0);
    EXPECT_EQ(library.LastOpenError(), "Zero length file");
    // The opens above used up indices, but none of them left a file open.
    EXPECT_EQ(library.CloseFile(1), -1);
    EXPECT_EQ(library.LapsCount(1), -1);
    EXPECT_EQ(library.Count("get_channels_count", 1), -1);
    EXPECT_EQ(library.Count("get_GPS_channels_count", 1), -1);
    EXPECT_EQ(library.Count("get_GPS_raw_channels_count", 1), -1);
    EXPECT_EQ(library.Text("get_channel_name", 1, 0), nullptr);
    EXPECT_EQ(library.Text("get_GPS_raw_channel_units", 1, 0), nullptr);
    for (const char* name :
         {"open_file", "get_last_open_error", "close_file_i", "get_laps_count", "get_channels_count",
          "get_channel_name", "get_channel_units", "get_channel_samples_count", "get_channel_samples",
          "get_GPS_channels_count", "get_GPS_channel_name", "get_GPS_channel_units",
          "get_GPS_channel_samples_count", "get_GPS_channel_samples", "get_GPS_raw_channels_count",
          "get_GPS_raw_channel_name", "get_GPS_raw_channel_units", "get_GPS_raw_channel_samples_count",
          "get_GPS_raw_channel_samples"}) {
      // RTLD_NOLOAD gives a handle to the library already in memory instead of loading it. It
      // still adds a reference, so without the matching dlclose the library would stay loaded and
      // the last check would fail.
      void* handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD);
      EXPECT_NE(dlsym(handle, name), nullptr) << name;
      dlclose(handle);
    }
    // Nothing but the C interface is visible.
    void* handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(dlsym(handle, "SetParserMakerForTesting"), nullptr);
    // Hooks meant for test builds must not be found in the shipped library.
    for (const char* hook :
         {"devicelib_internal_alive_objects", "devicelib_internal_set_host_executable_path",
          "devicelib_internal_folder_tree_root"}) {
      EXPECT_EQ(dlsym(handle, hook), nullptr) << hook;
    }
    dlclose(handle);
  }
  EXPECT_FALSE(DeviceLibrary::IsLoaded(DEVICELIB_PATH));
  unsetenv("TMPDIR");
}
