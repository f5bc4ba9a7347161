/*
 * Exercises the options reader of the converter through a real text file and through lines handed
 * straight to the constructor. The file tests share one fixture, which places the file in the
 * program's root folder and removes it before and after each test. A test writes the file or
 * leaves it out, calls Load, then asks the switches and the stored lines what was understood.
 * Switches depend on exact whole lines, so the tests pair lines that count with near misses.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "foundation/fs/app_folders.h"
#include "foundation/settings/converter_options.h"
#include "foundation/tests/host_folder.h"
#include "foundation/tests/support/log_capture.h"

namespace {

class ConverterOptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final slash matters twice: GetRootFolder ends with one, and Path appends the file name
    // directly to this text.
    root_ = std::string(HostInTempFolder::Folder().path()) + "/";
    ASSERT_EQ(CAppFolders::Instance().GetRootFolder(), std::u16string(root_.begin(), root_.end()));
    std::remove(Path().c_str());
  }
  void TearDown() override { std::remove(Path().c_str()); }
  std::string Path() const { return root_ + "options-converter.txt"; }

  std::string root_;
};

// The load that writes the defaults keeps no lines itself, so Lines stays empty here while a
// second reader of the same file gets seven.
TEST_F(ConverterOptionsFile, MissingFileIsWrittenWithTheDefaultLinesAndLeavesAllOff) {
  ConverterOptions options;
  options.Load();
  EXPECT_TRUE(options.IsLoaded());
  EXPECT_TRUE(options.Lines().empty());
  EXPECT_FALSE(options.StatMisure());
  EXPECT_FALSE(options.FilterSamples());
  EXPECT_EQ(
      ReadFile(Path()),
      "stat-misure=0\nstat-lap=0\nstat-gps=0\ngps-samples=0\ngps-samples-full=0\nstats-when-samples=0\n");
  // The next reader finds the file and still switches nothing on.
  ConverterOptions next;
  next.Load();
  EXPECT_EQ(next.Lines().size(), 7u);  // six lines and the empty one after the last line end
  EXPECT_FALSE(next.StatMisure());
}

// Matching is by presence of the exact "=1" line, so an "=0" line for the same option neither
// cancels it nor depends on order. The text has no final line end, which is why eleven written
// lines give eleven entries and no empty twelfth.
TEST_F(ConverterOptionsFile, ExactLinesSwitchOptionsOn) {
  WriteFile(Path(),
            "stat-misure=0\r\nstat-misure=1\r\nfilter-samples=1 \nFilter-samples=1\nstat-lap=1\n"
            "stat-gps=1\ngps-samples=1\ngps-samples-full=1\nstats-when-samples=1\n"
            "vantor-dbg-info=+ABCD;.abc\nextract_sc3_xlog=1");
  ConverterOptions options;
  options.Load();
  EXPECT_TRUE(options.StatMisure());      // on although an "=0" line is there too
  EXPECT_FALSE(options.FilterSamples());  // trailing blank and capital letter do not count
  EXPECT_TRUE(options.StatLap());
  EXPECT_TRUE(options.StatGps());
  EXPECT_TRUE(options.GpsSamples());
  EXPECT_TRUE(options.GpsSamplesFull());
  EXPECT_TRUE(options.StatsWhenSamples());
  EXPECT_TRUE(options.ExtractXlog());
  ASSERT_EQ(options.Lines().size(), 11u);
  EXPECT_EQ(options.Lines()[0], "stat-misure=0");  // CR LF is a line end
  EXPECT_EQ(options.Lines()[9], "vantor-dbg-info=+ABCD;.abc");
}

// An empty file counts as present: the defaults are not written into it, so its size must still be
// 0 after the load.
TEST_F(ConverterOptionsFile, EmptyFileStaysAndSwitchesNothing) {
  WriteFile(Path(), "");
  ConverterOptions options;
  options.Load();
  EXPECT_FALSE(options.StatMisure());
  EXPECT_FALSE(options.ExtractXlog());
  EXPECT_EQ(FileSize(Path()), 0);
}

TEST_F(ConverterOptionsFile, AnythingButARegularFileWithinTheLimitIsNeitherReadNorWrittenOver) {
  TempFolder outside;
  const std::string elsewhere = outside / "options";
  WriteFile(elsewhere, "filter-samples=1\n");
  std::string oversized = "filter-samples=1\n";
  // One byte over the limit, 1048577 in total. The padding is line ends, so the first line would
  // still switch the option on if the file were read.
  oversized.resize(ConverterOptions::kLargestFile + 1, '\n');
  struct Case {
    const char* what;
    // A gtest ASSERT inside a lambda returns without a value, so the callable has to return void.
    std::function<void()> make;
  };
  const Case cases[] = {
      // A FIFO would block a plain open for writing for ever.
      {"fifo", [&] { ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0); }},
      {"link out of the folder", [&] { std::filesystem::create_symlink(elsewhere, Path()); }},
      {"dangling link", [&] { std::filesystem::create_symlink(outside / "nothing", Path()); }},
      {"oversized", [&] { WriteFile(Path(), oversized); }},
  };
  for (const Case& c : cases) {
    c.make();
    // symlink_status looks at the link itself. A status that follows links would report the
    // dangling one as not found and could not show that the link was left in place.
    const auto before = std::filesystem::symlink_status(Path()).type();
    const LogCapture log;
    ConverterOptions options;
    options.Load();
    EXPECT_FALSE(options.FilterSamples()) << c.what;
    EXPECT_TRUE(options.Lines().empty()) << c.what;
    EXPECT_EQ(std::filesystem::symlink_status(Path()).type(), before) << c.what;
    // Writing the defaults through the dangling link would create this target outside the folder.
    EXPECT_FALSE(std::filesystem::exists(outside / "nothing")) << c.what;
    EXPECT_EQ(ReadFile(elsewhere), "filter-samples=1\n") << c.what;
    if (std::string(c.what) == "oversized") {
      EXPECT_TRUE(log.Has({"options-converter.txt", "limit of 1048576 bytes"}));
      EXPECT_EQ(FileSize(Path()), static_cast<long long>(oversized.size()));
    }
    // Removes the link and not its target, and frees the name: mkfifo and create_symlink both fail
    // when the path already exists.
    std::filesystem::remove(Path());
  }
  // A link that stays in the folder is followed.
  WriteFile(root_ + "kept-options", "filter-samples=1\n");
  std::filesystem::create_symlink(root_ + "kept-options", Path());
  ConverterOptions linked;
  linked.Load();
  EXPECT_TRUE(linked.FilterSamples());
  std::filesystem::remove(root_ + "kept-options");
}

// Without a file the object counts as loaded at once. The debug line must also match as a whole:
// ".xlog" switches the extraction on, ".xlo" does not.
TEST(ConverterOptions, LinesGivenDirectlyAndTheDebugTagSwitch) {
  EXPECT_TRUE(ConverterOptions({"vantor-dbg-info=+XLOG;.xlog"}).ExtractXlog());
  EXPECT_TRUE(ConverterOptions({"extract_sc3_xlog=1"}).ExtractXlog());
  EXPECT_FALSE(ConverterOptions({"vantor-dbg-info=+XLOG;.xlo"}).ExtractXlog());
  const ConverterOptions options({"filter-samples=1"});
  EXPECT_TRUE(options.IsLoaded());
  EXPECT_TRUE(options.FilterSamples());
  EXPECT_FALSE(options.StatMisure());
}

// No Load is called here, so the first call of Instance must deliver an object that is already
// loaded.
TEST(ConverterOptions, ProcessWideInstanceIsLoadedOnce) {
  ConverterOptions& first = ConverterOptions::Instance();
  EXPECT_TRUE(first.IsLoaded());
  EXPECT_EQ(&first, &ConverterOptions::Instance());
}

}  // namespace
