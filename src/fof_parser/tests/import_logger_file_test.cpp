/*
 * Runs logger-file imports against a fake device library and checks the result, the standard error
 * lines, the library's own call log and the finished JSON record. The fixture plants a library
 * variant in a temporary resource folder and writes a text description as the logger file, which
 * tells the library what to answer; a test then runs the import and compares. The later tests go
 * through the commands instead: the import answers a summary with a handle, the record body is
 * found by that handle, and a release command drops it.
 */
#include "fof_parser/import_logger_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/held_bodies.h"
#include "fake_library_fixture.h"
#include "fof_parser/device_library.h"
#include "fof_parser/parse_fof_file.h"
#include "fof_parser/session_json.h"

namespace pacewise::fof {
namespace {

using testing::FakeLibraryLog;
using testing::FakeVariant;
using testing::plant_library;
using testing::TempFolder;
using testing::write_file;

// A resource folder with the library in its "dlls" folder, and logger files beside it.
class ImportFixture : public ::testing::Test {
 protected:
  // Uses the default library file name and overwrites an earlier copy, so a root holds one variant
  // at a time. A test that skips this call has no library in its resource folder, which the
  // not-found tests depend on.
  void install(FakeVariant variant) { plant_library(variant, resources() / "dlls"); }
  std::filesystem::path resources() const { return root() / "resources"; }
  const std::filesystem::path& root() const { return folder_->path(); }
  // Swaps in an empty folder, so a library or logger file of an earlier case cannot influence the
  // next one. Paths taken from the old root no longer apply, and install must be called again. The
  // call log lives in a folder of its own and keeps its lines.
  void fresh_root() { folder_ = std::make_unique<TempFolder>(); }
  // The description is what the fake library parses when the import opens this path. The name
  // matters too, because its extension decides whether the import accepts the file and which
  // device texts it reports. A second call with the same name replaces the content.
  std::string logger_file(const std::string& description, const std::string& name = "session.xrk") {
    const auto path = root() / "logs" / name;
    write_file(path, description);
    return path.string();
  }
  Result<ImportedSession> run(const std::string& path) { return import_logger_file(path, resources()); }
  // Runs the import and answers its standard error lines.
  std::vector<std::string> run_capturing(const std::string& path, Result<ImportedSession>* out = nullptr) {
    ::testing::internal::CaptureStderr();
    // The import has to finish between the start and the end of the capture, since standard error
    // is redirected for the whole process in that time. Checks on the result are left to the
    // caller, so the capture is ended on a failed import as well.
    auto result = run(path);
    std::string text = ::testing::internal::GetCapturedStderr();
    if (out) *out = std::move(result);
    std::vector<std::string> lines;
    // Each pass takes the text up to the next newline and continues just behind it, so "a\nb\n"
    // gives the two lines "a" and "b" and no empty third one.
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  // Picks calls of one kind out of the log in the order they happened. A search that may start
  // only at position 0 is a prefix test: "samples" matches "samples gps 0" but would not match a
  // line with that word further on.
  std::vector<std::string> log_lines_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log_.lines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  std::unique_ptr<TempFolder> folder_ = std::make_unique<TempFolder>();
  // Built before the test body runs, so the log variable is already set when an import loads the
  // library and its "load" line is caught too.
  FakeLibraryLog log_;
};

// One failing import. The description is used only when a file name is given, and the expected
// text is a std::string because some cases join theirs from parts.
struct ErrorCase {
  const char* what;
  FakeVariant variant;
  const char* file_name;    // logger file written with the description; "" for a missing file
  const char* description;  // fake logger file content
  std::string expected;     // with {path} for the logger file's path
};

// Walks the import's refusals in the order a file meets them: existence, extension, opening, then
// the GPS, logger and raw channel passes, and last the check that something was mapped. The first
// case shows why the order matters: a missing clip.fof answers "File not found", not the camera
// text.
TEST_F(ImportFixture, EveryErrorText) {
  const std::string camera =
      "FOF files are Vidrel video containers and cannot be parsed directly.\n\n"
      "To get telemetry data from a Vidrel:\n"
      "1. Open Gantrix 3 and import the session from the SD card\n"
      "2. Open the session in the GNX3 analysis view\n"
      "3. Go to File \u2192 Export and choose DRK format\n"
      "4. Upload the exported .drk file here";
  const std::string unsupported_tail = "'.  Please select an .xrk, .drk, or .xrz file.";
  // Channel numbers in the messages count from 0 within one set, so the third raw line fails as
  // channel 2. In the last case the tab at the end of the RPM line gives it an empty samples
  // field, without which the fake library would ignore the line; Gear has a sample, but its copy
  // answers 0. Neither channel is mapped, so the answer is the same as for unknown names.
  const ErrorCase cases[] = {
      {"missing file, even with a camera extension", FakeVariant::complete, "", "", "File not found: {path}"},
      {"camera file in capitals", FakeVariant::complete, "clip.FOF", "", camera},
      {"unsupported extension", FakeVariant::complete, "notes.txt", "",
       "Unsupported file type '.txt" + unsupported_tail},
      {"no extension", FakeVariant::complete, "session", "", "Unsupported file type '." + unsupported_tail},
      {"hidden-file name", FakeVariant::complete, ".xrk", "", "Unsupported file type '." + unsupported_tail},
      {"open_file missing", FakeVariant::no_open, "a.xrk", "",
       "open_file not found in DLL: GetProcAddress failed"},
      {"open rejected with a reason", FakeVariant::complete, "a.drk", "open\t0\tNot a DRK file",
       "Kelvane failed to open file '{path}' (code 0). Not a DRK file"},
      {"open failed with a NULL reason", FakeVariant::complete, "a.xrz", "open\t-2\t\\N",
       "Kelvane failed to open file '{path}' (code -2). "},
      {"open failed, get_last_open_error missing", FakeVariant::no_optional, "a.xrk", "open\t0\tunseen",
       "Kelvane failed to open file '{path}' (code 0). "},
      {"GPS samples count missing", FakeVariant::no_samples, "a.xrk", "gps\tGPS Speed\tm/s\t0:1",
       "get_GPS_channel_samples_count not found: GetProcAddress failed"},
      {"logger samples missing", FakeVariant::no_samples, "a.xrk", "ch\tRPM\trpm\t0:1",
       "get_channel_samples not found: GetProcAddress failed"},
      {"raw samples missing", FakeVariant::no_samples, "a.xrk", "raw\tLatitude\tdeg\t0:1",
       "get_GPS_raw_channel_samples not found: GetProcAddress failed"},
      {"GPS samples failed", FakeVariant::complete, "a.xrk", "gps\tGPS Speed\tm/s\t0:1\tfail",
       "get_GPS_channel_samples failed for channel 0"},
      {"logger samples failed", FakeVariant::complete, "a.xrk", "ch\tRPM\trpm\t0:1\nch\tGear\t\t0:1\tfail",
       "get_channel_samples failed for channel 1"},
      {"raw samples failed", FakeVariant::complete, "a.xrk",
       "raw\tX\t\t0:1\nraw\tY\t\t0:1\nraw\tLat\t\t0:1\tfail",
       "get_GPS_raw_channel_samples failed for channel 2"},
      {"no recognised channel", FakeVariant::complete, "a.xrk",
       "ch\tECEF position_X\tm\t0:1\nch\tSpeed (km/h)\t\t0:1",
       "No recognised telemetry channels found in file"},
      {"recognised channels without samples", FakeVariant::complete, "a.xrk",
       "ch\tRPM\trpm\t\nch\tGear\t\t0:1\tshort:0", "No recognised telemetry channels found in file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before the install: the folder is replaced here, and the library and the logger
    // file have to land in the new one.
    fresh_root();
    install(c.variant);
    // An empty file name selects a path in a folder that was not created, so the file is sure to
    // be missing although its extension is one the import knows.
    std::string path =
        *c.file_name ? logger_file(c.description, c.file_name) : (root() / "gone/clip.fof").string();
    std::string expected = c.expected;
    // The real path is known only now, because the root changes with each case. The number 6 is
    // the length of "{path}", and one replacement is enough since no expected text holds it twice.
    if (auto at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, path);
    auto result = run(path);
    // A failed ASSERT leaves the whole test, so the cases after it would not run; the trace above
    // names the case that stopped it.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), expected);
  }
}

// Covers the two ways the library itself can be the problem: no file under a known name in the
// search folders, and a file that is there but cannot be loaded. The first half relies on there
// being no library beside the test program, because that folder is searched as well.
TEST_F(ImportFixture, LibraryErrorsAreTheAnswer) {
  const auto path = logger_file("ch\tRPM\trpm\t0:1");
  auto result = run(path);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), device_library_not_found_text());

  // A plain text file under the right name is found by the search and then refused by the system's
  // loader, which gives the second kind of error.
  write_file(resources() / "dlls/Kelvane-2022-64-ReleaseU.so", "MZ not an ELF file");
  result = run(path);
  ASSERT_FALSE(result);
  // Only the start of the message is compared, up to the blank line. The text that follows it is
  // left open by this test.
  EXPECT_EQ(result.error().rfind("Failed to load Kelvane-2022-64-ReleaseU.so from '" +
                                     (resources() / "dlls/Kelvane-2022-64-ReleaseU.so").string() +
                                     "': LoadLibraryExW failed\n\n",
                                 0),
            0u);
}

// Guards against the path being cut at its NUL on the way to a C function. Cut there, it would
// name the logger file that does exist, and the import would go on with a different path from the
// one it was given.
TEST_F(ImportFixture, PathWithANulIsNotFound) {
  install(FakeVariant::complete);
  const std::string real = logger_file("ch\tRPM\trpm\t0:1");
  // The explicit length of 5 is needed, because a string built from the bare literal would end at
  // its first byte and add nothing.
  const std::string with_nul = real + std::string("\0.txt", 5);
  auto result = run(with_nul);
  ASSERT_FALSE(result);
  // Both sides are compared over their full length, so the message must carry the NUL and the text
  // behind it.
  EXPECT_EQ(result.error(), "File not found: " + with_nul);
}

// Plants a working library under each file name the loader accepts, in the logger file's folder,
// and then makes that folder the current one. The import must still report that no library was
// found, because a folder a user opens files from may not supply code to run.
TEST_F(ImportFixture, LibraryBesideTheLoggerFileOrInTheCurrentFolderNeverLoads) {
  const auto path = logger_file("ch\tRPM\trpm\t0:1");
  const auto folder = std::filesystem::path(path).parent_path();
  for (const auto& name : device_library_file_names()) plant_library(FakeVariant::complete, folder, name);
  // The current folder is shared by the whole process. It is put back before the first check, so a
  // failed ASSERT cannot leave later tests running inside a temporary folder.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::vector<std::string> lines = run_capturing(path);
  std::filesystem::current_path(previous);
  EXPECT_TRUE(log_.lines().empty());  // the planted library never ran
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("[fof_parser] DLL search paths: [", 0), 0u);
  // The printed search list is checked as well as the outcome, so the folder may not be searched
  // even in a case where nothing would load from it.
  EXPECT_EQ(lines[0].find(folder.string()), std::string::npos);
  EXPECT_EQ(run(path).error(), device_library_not_found_text());
}

// The order of the list is the order of preference: the resource folder's "dlls", the resource
// folder, the program's folder, then the "dlls" beside the program. Folders that do not exist are
// left out. The program path is used for its folder alone, since bin/pacewise is not created here.
TEST_F(ImportFixture, SearchFoldersAreTheProgramsOwn) {
  std::filesystem::create_directories(resources() / "dlls");
  const auto program = root() / "bin/pacewise";
  std::filesystem::create_directories(root() / "bin/dlls");
  EXPECT_EQ(device_library_search_folders(resources(), program),
            (std::vector<std::filesystem::path>{resources() / "dlls", resources(), root() / "bin",
                                                root() / "bin/dlls"}));
  std::filesystem::remove(root() / "bin/dlls");
  // With a missing resource folder and the program's "dlls" removed, the program's own folder is
  // what remains of the four.
  EXPECT_EQ(device_library_search_folders(root() / "nothing", program),
            (std::vector<std::filesystem::path>{root() / "bin"}));
  EXPECT_EQ(device_library_search_folders(std::nullopt, std::nullopt), std::vector<std::filesystem::path>{});
}

// Follows one import from the search folders to the record. "GPS Nsat", "LongAcc" and "N
// Satellites" are names the import does not map, while "Speed" and the raw "Latitude" are known
// names whose keys the GPS pass has already taken. That leaves 2 GPS and 3 logger channels, the 5
// in the "Mapped" line.
TEST_F(ImportFixture, FullImportWritesItsDiagnosticsAndTheRecord) {
  install(FakeVariant::complete);
  const auto path = logger_file(
      "laps\t4\n"
      "gps\tGPS Speed\tkm/h\t0:36 0.1:72 0.2:108\n"
      "gps\tGPS Nsat\t#\t0:9 0.1:9 0.2:9\n"
      "gps\tGPS Latitude\tdeg\t0:45.5 0.1:45.6 0.2:45.7\n"
      "ch\tSpeed\tm/s\t0:99 0.05:99\n"  // key taken by the GPS pass
      "ch\tLat Acc\tg\t0:0.3 0.05:0.3 0.1:0.3 0.15:0.3 0.2:0.3\n"
      "ch\tLongAcc\tg\t0:0.4\n"
      "ch\tLong Acc\tg\t0:0.4 0.1:0.4 0.2:0.4\n"
      "ch\tTime\ts\t0:0 0.1:0.1\n"
      "raw\tN Satellites\t#\t0:9\n"
      "raw\tLatitude\tdeg\t0:1\n",  // key taken by the GPS pass
      "Run 7.XRZ");
  // Starts as an error so that the success check below cannot pass unless the import's answer was
  // really stored here.
  Result<ImportedSession> result = ErrorText{""};
  const auto lines = run_capturing(path, &result);
  ASSERT_TRUE(result) << result.error();

  // The program's folder is read the Linux way, through /proc. The expected list names three
  // folders, so this test needs a build folder without a "dlls" beside the test program; with one,
  // the printed line would have a fourth entry.
  const auto exe_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::vector<std::string> expected = {
      "[fof_parser] DLL search paths: [\"" + (resources() / "dlls").string() + "\", \"" +
          resources().string() + "\", \"" + exe_folder.string() + "\"]",
      "[fof_parser] GPS channels: 3",
      "  [GPS] GPS Speed \u2192 speed (3 samples, unit: km/h)",
      "  [GPS] GPS Latitude \u2192 latitude (3 samples, unit: deg)",
      "[fof_parser] Logger channels: 5",
      "  [CH]  Lat Acc \u2192 lateral_g (5 samples, unit: g)",
      "  [CH]  Long Acc \u2192 longitudinal_g (3 samples, unit: g)",
      "  [CH]  Time \u2192 timestamp (2 samples, unit: s)",
      "[fof_parser] GPS raw channels: 2",
      "[fof_parser] Mapped 5 channels, 4 laps",
      "[fof_parser] Done: 5 points, 0.2s, 20.0 Hz",
  };
  // Compares the lines as one list, so an extra, missing or reordered line fails too. The last
  // line follows from Lat Acc: 5 samples from 0 to 0.2 s are 4 steps in 0.2 s, or 20 Hz.
  EXPECT_EQ(lines, expected);
  // Taken keys are skipped before their samples are read.
  EXPECT_EQ(log_lines_starting("samples"),
            (std::vector<std::string>{"samples gps 0", "samples gps 2", "samples ch 1", "samples ch 3",
                                      "samples ch 4"}));
  EXPECT_EQ(log_.lines().back(), "unload");
  // The number is 1 because the library's file counter starts over with each load, and this import
  // opens a single file.
  EXPECT_EQ(log_lines_starting("close"), std::vector<std::string>{"close 1"});

  // The ordered JSON type keeps the members as they were written, which the text comparisons of
  // device_info and of the first data point rely on.
  const auto record = nlohmann::ordered_json::parse(session_to_json(std::move(result).value()));
  EXPECT_EQ(record["filename"], "Run 7.XRZ");
  EXPECT_EQ(record["sample_rate"], 20.0);
  EXPECT_EQ(record["duration_seconds"], 0.2);
  EXPECT_EQ(record["start_time"], "00:00:00");
  // Goes through the plain JSON type, which sorts its members, so the order of the channels in the
  // record does not matter to this check.
  EXPECT_EQ(nlohmann::json::parse(record["channels"].dump()), nlohmann::json({{"speed", "GPS Speed"},
                                                                              {"latitude", "GPS Latitude"},
                                                                              {"lateral_g", "Lat Acc"},
                                                                              {"longitudinal_g", "Long Acc"},
                                                                              {"timestamp", "Time"}}));
  EXPECT_EQ(record["device_info"].dump(),
            R"j({"device":"VANTOR Device","format":"XRZ (parsed via Kelvane)","source_file":"Run 7.XRZ"})j");
  EXPECT_EQ(record["g_force_source"], "sensor");
  ASSERT_EQ(record["data"].size(), 5u);  // Lat Acc has the most samples: it is the time base
  // Worked from the first samples: 36 km/h / 3.6 = 10 m/s, and the combined value is the root of
  // 0.3² + 0.4² = 0.25, which is 0.5. The "Time" channel is mapped to "timestamp", yet the times
  // here come from the time base.
  EXPECT_EQ(
      record["data"][0].dump(),
      R"({"timestamp":0.0,"latitude":45.5,"speed":10.0,"lateral_g":0.3,"longitudinal_g":0.4,"combined_g":0.5})");
  EXPECT_EQ(record["data"][1]["timestamp"], 0.05);
  // The last point lies at 0.2 s, where the GPS speed is 108 km/h, and 108 / 3.6 = 30.
  EXPECT_EQ(record["data"][4]["speed"], 30.0);
}

// Shows how channels compete for a key. Within the GPS pass a later channel replaces an earlier
// one, while the logger and raw passes leave a taken key alone. A channel without samples takes no
// key, so the empty "RPM" leaves it to "Engine RPM".
TEST_F(ImportFixture, ChannelsOfOneKey) {
  install(FakeVariant::complete);
  const auto path = logger_file(
      "gps\tGPS Heading\tdeg\t0:10 1:11\n"
      "gps\tCourse\tdeg\t0:20 1:21\n"  // a second GPS channel of the key: both mapped, the later counts
      "ch\tRPM\trpm\t\n"               // no samples: does not take the key
      "ch\tEngine RPM\trpm\t0:1000 1:2000\tshort:1\n"
      "raw\tEngine Speed\trpm\t0:5 0.5:6 1:7\n",  // "rpm" is taken by the logger channel
      "a.drk");
  Result<ImportedSession> result = ErrorText{""};
  const auto lines = run_capturing(path, &result);
  ASSERT_TRUE(result) << result.error();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "  [GPS] GPS Heading \u2192 heading (2 samples, unit: deg)"),
      lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  [GPS] Course \u2192 heading (2 samples, unit: deg)"),
            lines.end());
  // The short copy kept the one sample written.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  [CH]  Engine RPM \u2192 rpm (1 samples, unit: rpm)"),
            lines.end());
  // No raw channel is reported, because the one raw channel here maps to a key that is already
  // taken.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("  [RAW]", 0) == 0; }), 0);
  EXPECT_EQ(result->channels.at("heading"), "Course");
  EXPECT_EQ(result->channels.at("rpm"), "Engine RPM");
  EXPECT_EQ(result->device_info.device, "VANTOR Data Logger");
  EXPECT_EQ(result->device_info.format, "DRK (binary, parsed via Kelvane)");
  // No g channel was mapped in this import, so the source is not "sensor".
  EXPECT_EQ(result->g_force_source, "estimated_gps");
  // Two points come from the heading times 0 and 1. The raw "Engine Speed" has three samples and
  // would have been the time base had it been mapped, so the count also shows that it was left
  // out.
  ASSERT_EQ(result->data.size(), 2u);
  EXPECT_EQ(result->data[0].get(ChannelKey::heading), 20.0);
  EXPECT_EQ(result->data[1].get(ChannelKey::heading), 21.0);
  EXPECT_EQ(result->data[0].get(ChannelKey::rpm), 1000.0);
  // The one rpm sample is at time 0 and this point is at 1 s, well outside the 0.15 s within which
  // a sample counts as near. The value is left out of the point, not written as zero.
  EXPECT_FALSE(result->data[1].has(ChannelKey::rpm));  // no trailing zero-time sample
}

// Odd answers that must not stop an import. A negative count is printed as it came and treated as
// no channels, so the GPS Speed channel behind it is not read. A channel with a NULL name is
// passed over, and NULL units read as empty text.
TEST_F(ImportFixture, NullTextsAndNegativeCounts) {
  install(FakeVariant::complete);
  const auto path = logger_file(
      "count\tgps\t-3\n"
      "gps\tGPS Speed\tm/s\t0:1\n"
      "ch\t\\N\trpm\t0:1 1:2\n"
      "ch\tGear\t\\N\t0:3 1:4\n"
      "count\traw\t-1\n");
  Result<ImportedSession> result = ErrorText{""};
  const auto lines = run_capturing(path, &result);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(lines[1], "[fof_parser] GPS channels: -3");
  EXPECT_EQ(lines[2], "[fof_parser] Logger channels: 2");
  EXPECT_EQ(lines[3], "  [CH]  Gear \u2192 gear (2 samples, unit: )");
  EXPECT_EQ(lines[4], "[fof_parser] GPS raw channels: -1");
  // Gear is the one channel left: the GPS and raw sets are closed off by their counts, and the
  // other logger channel has no name.
  EXPECT_EQ(result->channels.size(), 1u);
}

// A count is checked before it is used for a loop or a buffer. 65537 is the first value over the
// channel limit. The last case matters most for memory: 2147483647 samples, with a time and a
// value of 8 bytes each, would need about 34 GB.
TEST_F(ImportFixture, CountsNoLoggerFileReachesAreRefusedAtOnce) {
  install(FakeVariant::complete);
  struct Case {
    const char* description;
    std::string expected;
  } cases[] = {
      {"count\tgps\t2147483647\n",
       "get_GPS_channels_count answered 2147483647 channels, more than a logger file holds (65536)"},
      {"count\tch\t65537\n",
       "get_channels_count answered 65537 channels, more than a logger file holds (65536)"},
      {"count\traw\t2147483647\n",
       "get_GPS_raw_channels_count answered 2147483647 channels, more than a logger file holds (65536)"},
      {"ch\tRPM\trpm\t0:1\tcount:2147483647\n",
       "get_channel_samples_count answered 2147483647 for channel 0, more than a logger file holds "
       "(100000000)"},
  };
  // The cases can share one root, because each writes its description over the same logger file
  // and the library stays the same.
  for (const Case& c : cases) {
    const auto path = logger_file(c.description);
    Result<ImportedSession> result = ErrorText{""};
    run_capturing(path, &result);
    ASSERT_FALSE(result) << c.description;
    EXPECT_EQ(result.error(), c.expected);
  }
}

// With the optional functions missing, the import falls back instead of failing: no GPS channels
// although the file has one, 0 laps although it says 9, and empty units for RPM. The raw channel
// is counted but not mapped.
TEST_F(ImportFixture, MissingOptionalExportsStillImport) {
  install(FakeVariant::no_optional);
  const auto path = logger_file(
      "laps\t9\n"
      "gps\tGPS Speed\tm/s\t0:1\n"
      "ch\tRPM\trpm\t0:1000 1:2000\n"
      "raw\tGPS Latitude\tdeg\t0:45\n");
  Result<ImportedSession> result = ErrorText{""};
  const auto lines = run_capturing(path, &result);
  ASSERT_TRUE(result) << result.error();
  // The first line is compared with itself, because it holds folder paths that differ from run to
  // run. It keeps its place so that the rest can be checked as one list.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                lines[0], "[fof_parser] GPS channels: 0", "[fof_parser] Logger channels: 1",
                "  [CH]  RPM \u2192 rpm (2 samples, unit: )", "[fof_parser] GPS raw channels: 1",
                "[fof_parser] Mapped 1 channels, 0 laps", "[fof_parser] Done: 2 points, 1.0s, 1.0 Hz"}));
  EXPECT_TRUE(log_lines_starting("close").empty());  // there is no close_file_i to call
}

// An import that fails after the open must still close the file and then unload the library, in
// that order. The first description fails in the middle of reading samples, the second after all
// channels were looked at and none was known.
TEST_F(ImportFixture, EveryOpenedFileIsClosedAndTheLibraryReleased) {
  install(FakeVariant::complete);
  for (const char* description : {"ch\tRPM\trpm\t0:1\nch\tGear\t\t0:1\tfail\n", "ch\tNothing\t\t0:1\n"}) {
    SCOPED_TRACE(description);
    std::filesystem::remove(root() / "logs/session.xrk");
    // The log is appended to across both rounds, so the lines already there are counted and later
    // dropped, leaving those of this import.
    auto before = log_.lines().size();
    EXPECT_FALSE(run(logger_file(description)));
    auto lines = log_.lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    // Four is the shortest possible log: load, open, close, unload. The second description gives
    // exactly these, as an unknown channel has no samples read; the first adds a samples line for
    // RPM and one for Gear.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "load");
    EXPECT_EQ(lines[lines.size() - 2].rfind("close ", 0), 0u);
    EXPECT_EQ(lines.back(), "unload");
  }
}

// The library keeps its open file and channels in static variables, so two imports inside it at
// once would free each other's data. The 2000 generated samples per channel give the four threads
// time to overlap if nothing held them apart.
TEST_F(ImportFixture, ConcurrentImportsTakeTurnsInsideTheLibrary) {
  install(FakeVariant::complete);
  const auto path =
      logger_file("gps\tGPS Speed\tm/s\tgen:2000:0.01:0:10\nch\tRPM\trpm\tgen:2000:0.01:0:5000\n");
  std::vector<std::thread> threads;
  std::atomic<int> succeeded{0};
  ::testing::internal::CaptureStderr();
  // The threads share the fixture but only read from it, and the one thing they write, the success
  // count, is atomic. The capture surrounds them all, from before the first start to after the
  // last join, as it acts on the whole process.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { succeeded += run(path).ok() ? 1 : 0; });
  for (auto& t : threads) t.join();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(succeeded.load(), 4);
  // Each import's calls lie between its load and its unload, never inside another's.
  int depth = 0, loads = 0;
  // Replays the log as a nesting depth: "load" makes it 1, "unload" brings it back to 0. A second
  // load in between would make it 2, and a call outside a pair would be seen at 0.
  for (const auto& line : log_.lines()) {
    if (line == "load") ++depth, ++loads;
    if (line == "unload") --depth;
    EXPECT_LE(depth, 1);
    if (line != "load" && line != "unload") {
      EXPECT_EQ(depth, 1) << line;
    }
  }
  // Four loads also prove that each import let go of the library before the next took it. A shared
  // library still held by another import is not initialised again, so its "load" line would be
  // missing.
  EXPECT_EQ(loads, 4);
  EXPECT_EQ(depth, 0);
}

// Whole records worked out by hand from small channel sets: the time base of the last of the
// longest channels, nearest samples within 0.15 s (ties to the later one), units of speed, the
// computed combined g, the number forms, rounding of rate and duration, and the device texts.
struct RecordCase {
  // The expected record is held as two pieces of text around the channels, because their order is
  // not fixed while everything else is compared character by character.
  const char* file_name;
  const char* description;
  const char* before_channels;  // the record's text up to "channels"
  const char* after_channels;   // and from "device_info" to its end
  std::map<std::string, std::string> channels;
};

// Checks the exact text of whole records. In the first case the base is the raw yaw channel,
// starting at 1.01. The measured combined value 2.5 at 1.05 is 0.11 s from the point at 1.16 and
// is used there; the point at 1.21 is 0.16 s away, so it gets 0.5, computed from 0.3 and 0.4.
TEST_F(ImportFixture, RecordsWorkedOutByHand) {
  install(FakeVariant::complete);
  // More numbers behind the texts: two speeds at 1.7 give the later one, 7.2 km/h or 2 m/s. 10 mph
  // is 4.4704 m/s. The first duration, 2.26 - 1.01, comes out just under 1.25 in binary and rounds
  // to 1.2, while the exact 1.25 of the second case rounds to 1.3. Brake ends at 0.3, so it is
  // last seen in the point at 0.4.
  const RecordCase cases[] = {
      // A Kelvin sign in "km/h"; a later GPS channel of a key wins; the raw yaw channel has as
      // many samples as Lat Acc and comes last, so its times are the base; two samples at one
      // time; a sample just past 0.15 s; a no-break space after a name; large and tiny numbers.
      {"Run 1.xrk",
       "gps\tGPS Speed\t\u212Am/h\t1.0:36.0 1.1:72.0 1.2:108.0 1.6:18.0 1.7:3.6 1.7:7.2 2.3:1.0\n"
       "gps\tGPS Latitude\tdeg\t0.9:45.123456789012344 1.5:-0.0 2.0:1e-07\n"
       "gps\tGPS Altitude\tm\t1.0:1.5e+16 2.25:9999999999999998.0\n"
       "gps\tCourse\tdeg\t1.0:7.0\n"
       "gps\tHeading\tdeg\t1.0:1e-05 1.5:9e-06 2.2:1.2345678901234568e+17\n"
       "ch\tLat Acc\tg\t1.0:0.3 1.05:0.3 1.1:0.3 1.15:0.3 1.2:0.3 1.25:0.3 1.3:0.3 1.35:0.3 1.4:0.3 1.45"
       ":0.3 1.5:0.3 1.55:0.3 1.6:0.3 1.65:0.3 1.7:0.3 1.75:0.3 1.8:0.3 1.85:0.3 1.9:0.3 1.95:0.3 2.0:0."
       "3 2.05:0.3 2.1:0.3 2.15:0.3 2.2:0.3 2.25:0.3\n"
       "ch\tLONG ACC\tg\t1.0:0.4 1.1:0.4 1.2:0.4 1.3:0.4 1.4:0.4 1.5:0.4 1.6:0.4 1.7:0.4 1.8:0.4 1.9:0.4"
       " 2.0:0.4 2.1:0.4 2.2:0.4\n"
       "ch\tCombined G\tg\t1.0:2.0 1.05:2.5\n"
       "ch\t Engine Speed \trpm\t1.0:12000.0 1.15:12001.0 1.45:12002.0 1.4500001:5.0\n"
       "ch\tWater Temp\u00A0\tC\t1.0:90.0\n"
       "ch\tSpeed\tm/s\t1.0:99.0\n"
       "ch\tTime\ts\t1.0:0.0 2.0:1.0\n"
       "ch\tGyro_Z\tdeg/s\t1.0:5.0\n"
       "raw\tGyro Z\tdeg/s\t1.01:0.0 1.06:1.0 1.11:2.0 1.16:3.0 1.21:4.0 1.26:5.0 1.31:6.0 1.36:7.0 1.41"
       ":8.0 1.46:9.0 1.51:10.0 1.56:11.0 1.61:12.0 1.66:13.0 1.71:14.0 1.76:15.0 1.81:16.0 1.86:17.0 1."
       "91:18.0 1.96:19.0 2.01:20.0 2.06:21.0 2.11:22.0 2.16:23.0 2.21:24.0 2.26:25.0\n"
       "raw\tGEAR\t\t1.2:3.0 1.2:4.0\n",
       "{\"filename\":\"Run 1.xrk\",\"sample_rate\":20.0,\"duration_seconds\":1.2,\"start_time"
       "\":\"00:00:00\",\"channels\":",
       ",\"device_info\":{\"device\":\"VANTOR Data Logger\",\"format\":\"XRK (binary, parsed via Kelvane"
       ")\",\"source_file\":\"Run 1.xrk\"},\"g_force_source\":\"sensor\",\"data\":[{\"timestamp"
       "\":0.0,\"latitude\":45.123456789012344,\"speed\":10.0,\"heading\":0.00001,"
       "\"height\":1.5e16,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":2.0,\"yaw_rate\":0.0,\"rpm\":12000.0,\"coolant_temp\":90.0},{\"timestamp\":0.0500000000000000"
       "44,\"speed\":20.0,\"heading\":0.00001,\"height\":1.5e16,\"lateral_g\":0.3,\"longitudinal_g"
       "\":0.4,\"combined_g\":2.5,\"yaw_rate\":1.0,\"rpm\":12000.0,\"gear\":4.0,\"coolant_temp"
       "\":90.0},{\"timestamp\":0.10000000000000009,\"speed\":20.0,\"heading\":0.00001,"
       "\"height\":1.5e16,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":2.5,\"yaw_rate\":2.0,\"rpm\":12001.0,\"gear\":4.0,\"coolant_temp\":90.0},{\"timestamp"
       "\":0.1499999999999999,\"speed\":30.0,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":2.5,\"yaw_rate\":3.0,\"rpm\":12001.0,\"gear\":4.0},{\"timestamp\":0.19999999999999996,"
       "\"speed\":30.0,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":4.0,\"rpm\":12001.0,\"gear\":4.0},{\"timestamp"
       "\":0.25,\"speed\":30.0,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":5.0,\"rpm\":12001.0,\"gear\":4.0},{\"timestamp\":0.30000000000000004,"
       "\"speed\":30.0,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":6.0,\"rpm\":12002.0,\"gear\":4.0},{\"timestamp\":0.3500000000000001,"
       "\"latitude\":-0.0,\"heading\":9e-6,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":7.0,\"rpm\":12002.0},{\"timestamp\":0.3999999999999999,"
       "\"latitude\":-0.0,\"heading\":9e-6,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":8.0,\"rpm\":12002.0},{\"timestamp\":0.44999999999999996,"
       "\"latitude\":-0.0,\"speed\":5.0,\"heading\":9e-6,\"lateral_g\":0.3,\"longitudinal_g"
       "\":0.4,\"combined_g\":0.5,\"yaw_rate\":9.0,\"rpm\":5.0},{\"timestamp"
       "\":0.5,\"latitude\":-0.0,\"speed\":5.0,\"heading\":9e-6,\"lateral_g\":0.3,\"longitudinal_g"
       "\":0.4,\"combined_g\":0.5,\"yaw_rate\":10.0,\"rpm\":5.0},{\"timestamp"
       "\":0.55,\"latitude\":-0.0,\"speed\":5.0,\"heading\":9e-6,\"lateral_g\":0.3,\"longitudinal_g"
       "\":0.4,\"combined_g\":0.5,\"yaw_rate\":11.0,\"rpm\":5.0},{\"timestamp\":0.6000000000000001,"
       "\"latitude\":-0.0,\"speed\":5.0,\"heading\":9e-6,\"lateral_g\":0.3,\"longitudinal_g"
       "\":0.4,\"combined_g\":0.5,\"yaw_rate\":12.0},{\"timestamp\":0.6499999999999999,"
       "\"speed\":2.0,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":13.0},{\"timestamp\":0.7,\"speed\":2.0,\"lateral_g\":0.3,\"longitudinal_g"
       "\":0.4,\"combined_g\":0.5,\"yaw_rate\":14.0},{\"timestamp\":0.75,\"speed\":2.0,\"lateral_g"
       "\":0.3,\"longitudinal_g\":0.4,\"combined_g\":0.5,\"yaw_rate\":15.0},{\"timestamp"
       "\":0.8,\"speed\":2.0,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":16.0},{\"timestamp\":0.8500000000000001,\"latitude\":1e-7,\"lateral_g"
       "\":0.3,\"longitudinal_g\":0.4,\"combined_g\":0.5,\"yaw_rate\":17.0},{\"timestamp\":0.89999999999"
       "99999,\"latitude\":1e-7,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":18.0},{\"timestamp\":0.95,\"latitude\":1e-7,\"lateral_g\":0.3,\"longitudinal"
       "_g\":0.4,\"combined_g\":0.5,\"yaw_rate\":19.0},{\"timestamp\":0.9999999999999998,"
       "\"latitude\":1e-7,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":20.0},{\"timestamp\":1.05,\"latitude\":1e-7,\"heading\":1.2345678901234568e1"
       "7,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g\":0.5,\"yaw_rate\":21.0},{\"timestamp"
       "\":1.0999999999999999,\"latitude\":1e-7,\"heading\":1.2345678901234568e17,\"height\":99999999999"
       "99998.0,\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g"
       "\":0.5,\"yaw_rate\":22.0},{\"timestamp\":1.1500000000000001,\"speed\":0.2777777777777778,"
       "\"heading\":1.2345678901234568e17,\"height\":9999999999999998.0,\"lateral_g\":0.3,\"longitudinal"
       "_g\":0.4,\"combined_g\":0.5,\"yaw_rate\":23.0},{\"timestamp\":1.2,\"speed\":0.2777777777777778,"
       "\"heading\":1.2345678901234568e17,\"height\":9999999999999998.0,\"lateral_g\":0.3,\"longitudinal"
       "_g\":0.4,\"combined_g\":0.5,\"yaw_rate\":24.0},{\"timestamp\":1.2499999999999998,"
       "\"speed\":0.2777777777777778,\"heading\":1.2345678901234568e17,\"height\":9999999999999998.0,"
       "\"lateral_g\":0.3,\"longitudinal_g\":0.4,\"combined_g\":0.5,\"yaw_rate\":25.0}]}",
       {{"speed", "GPS Speed"},
        {"latitude", "GPS Latitude"},
        {"height", "GPS Altitude"},
        {"heading", "Heading"},
        {"lateral_g", "Lat Acc"},
        {"longitudinal_g", "LONG ACC"},
        {"combined_g", "Combined G"},
        {"rpm", " Engine Speed "},
        {"coolant_temp", "Water Temp\u00A0"},
        {"timestamp", "Time"},
        {"yaw_rate", "Gyro Z"},
        {"gear", "GEAR"}}},
      // mph; a duration of 1.25 s rounds half away from zero.
      {"lap.xrz",
       "gps\tgps_speed\tMPH\t0.0:10.0 0.05:10.0 0.1:10.0 0.15000000000000002:10.0 0.2:10.0 0.25:10.0 0.3"
       "0000000000000004:10.0 0.35000000000000003:10.0 0.4:10.0 0.45:10.0 0.5:10.0 0.55:10.0 0.600000000"
       "0000001:10.0 0.65:10.0 0.7000000000000001:10.0 0.75:10.0 0.8:10.0 0.8500000000000001:10.0 0.9:10"
       ".0 0.9500000000000001:10.0 1.0:10.0 1.05:10.0 1.1:10.0 1.1500000000000001:10.0 1.200000000000000"
       "2:10.0 1.25:10.0\n"
       "ch\tBrake\tbar\t0.0:1.0 0.3:2.0\n",
       "{\"filename\":\"lap.xrz\",\"sample_rate\":20.0,\"duration_seconds\":1.3,\"start_time"
       "\":\"00:00:00\",\"channels\":",
       ",\"device_info\":{\"device\":\"VANTOR Device\",\"format\":\"XRZ (parsed via Kelvane)"
       "\",\"source_file\":\"lap.xrz\"},\"g_force_source\":\"estimated_gps\",\"data\":[{\"timestamp"
       "\":0.0,\"speed\":4.4704,\"brake_pressure\":1.0},{\"timestamp\":0.05,\"speed\":4.4704,\"brake_pre"
       "ssure\":1.0},{\"timestamp\":0.1,\"speed\":4.4704,\"brake_pressure\":1.0},{\"timestamp\":0.150000"
       "00000000002,\"speed\":4.4704,\"brake_pressure\":2.0},{\"timestamp"
       "\":0.2,\"speed\":4.4704,\"brake_pressure\":2.0},{\"timestamp\":0.25,\"speed\":4.4704,\"brake_pre"
       "ssure\":2.0},{\"timestamp\":0.30000000000000004,\"speed\":4.4704,\"brake_pressure"
       "\":2.0},{\"timestamp\":0.35000000000000003,\"speed\":4.4704,\"brake_pressure\":2.0},{\"timestamp"
       "\":0.4,\"speed\":4.4704,\"brake_pressure\":2.0},{\"timestamp\":0.45,\"speed\":4.4704},{"
       "\"timestamp\":0.5,\"speed\":4.4704},{\"timestamp\":0.55,\"speed\":4.4704},{\"timestamp"
       "\":0.6000000000000001,\"speed\":4.4704},{\"timestamp\":0.65,\"speed\":4.4704},{\"timestamp"
       "\":0.7000000000000001,\"speed\":4.4704},{\"timestamp\":0.75,\"speed\":4.4704},{\"timestamp"
       "\":0.8,\"speed\":4.4704},{\"timestamp\":0.8500000000000001,\"speed\":4.4704},{\"timestamp"
       "\":0.9,\"speed\":4.4704},{\"timestamp\":0.9500000000000001,\"speed\":4.4704},{\"timestamp"
       "\":1.0,\"speed\":4.4704},{\"timestamp\":1.05,\"speed\":4.4704},{\"timestamp"
       "\":1.1,\"speed\":4.4704},{\"timestamp\":1.1500000000000001,\"speed\":4.4704},{\"timestamp"
       "\":1.2000000000000002,\"speed\":4.4704},{\"timestamp\":1.25,\"speed\":4.4704}]}",
       {{"speed", "gps_speed"}, {"brake_pressure", "Brake"}}},
      // One sample: duration 0 and the fallback rate.
      {"one.drk",
       "ch\tRPM\trpm\t5.0:8000.0\n",
       "{\"filename\":\"one.drk\",\"sample_rate\":10.0,\"duration_seconds\":0.0,\"start_time"
       "\":\"00:00:00\",\"channels\":",
       ",\"device_info\":{\"device\":\"VANTOR Data Logger\",\"format\":\"DRK (binary, parsed via Kelvane"
       ")\",\"source_file\":\"one.drk\"},\"g_force_source\":\"estimated_gps\",\"data\":[{\"timestamp"
       "\":0.0,\"rpm\":8000.0}]}",
       {{"rpm", "RPM"}}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.file_name);
    // The file name is part of the input: it appears in the record twice, and its extension
    // selects the device and format texts.
    auto result = run(logger_file(c.description, c.file_name));
    ASSERT_TRUE(result) << result.error();
    // The session is moved into the writer, so the result must not be read after this line.
    const std::string json = session_to_json(std::move(result).value());
    const std::string before = c.before_channels;
    const std::string after = c.after_channels;
    // Makes sure the text is long enough for both pieces. On a shorter one the subtraction below
    // would wrap around to a huge position and substr would throw, hiding the real difference.
    ASSERT_GE(json.size(), before.size() + after.size());
    // The start and the end are compared separately, so a failure shows which side of the channels
    // differs.
    EXPECT_EQ(json.substr(0, before.size()), before);
    EXPECT_EQ(json.substr(json.size() - after.size()), after);
    // The channels' order is the map's own.
    const auto channels =
        nlohmann::json::parse(json.substr(before.size(), json.size() - before.size() - after.size()));
    // What lies between the two pieces must be valid JSON by itself. As a sorted map it can be
    // compared whole, which catches an extra channel as well as a missing one.
    const auto taken = channels.get<std::map<std::string, std::string>>();
    EXPECT_EQ(taken, c.channels);
  }
}

// The extension comes back in lower case without its dot, the name as it was spelled. A dot at the
// very start does not begin an extension, so ".xrk" has none, but the second dot of "..xrk" does.
// A closing slash or "/." is ignored, while "..", the root and an empty path have no name.
TEST(LoggerPath, FileNameAndExtension) {
  // The last two paths are raw bytes: valid UTF-8 is lowered beyond ASCII, É to é, and a byte that
  // is not valid UTF-8 becomes the replacement character U+FFFD.
  struct Case {
    const char* path;
    const char* file_name;
    const char* extension;
  } cases[] = {
      {"/data/Run 1.xrk", "Run 1.xrk", "xrk"},
      {"/data/RUN.XRZ", "RUN.XRZ", "xrz"},
      {"/data/archive.tar.DRK", "archive.tar.DRK", "drk"},
      {"/data/noext", "noext", ""},
      {"/data/.xrk", ".xrk", ""},
      {"/data/..xrk", "..xrk", "xrk"},
      {"/data/trailing.", "trailing.", ""},
      {"/data/folder.xrk/", "folder.xrk", "xrk"},
      {"/data/x.xrk/.", "x.xrk", "xrk"},
      {"/data/..", "", ""},
      {"/", "", ""},
      {"", "", ""},
      {"/data/\xc3\x89T\xc3\x89.\xc3\x89XT", "\u00c9T\u00c9.\u00c9XT", "\u00e9xt"},
      {"/data/bad\xff.xrk", "bad\ufffd.xrk", "xrk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(path_file_name(c.path), c.file_name);
    EXPECT_EQ(path_extension(c.path), c.extension);
  }
}

}  // namespace
}  // namespace pacewise::fof

namespace pacewise::fof {
namespace {

// The held road of the command: summary and handle, the steps on the page's channel, the body
// by its handle, and a cancel between the steps.
std::pair<bool, std::string> run_held(const std::filesystem::path& resources, const std::string& path,
                                      std::vector<nlohmann::json>* steps, bool cancel_first) {
  // Shared, because both reply functions need the same promise and a promise cannot be copied.
  // Exactly one of them may be called, once: setting a promise a second time throws.
  auto answer = std::make_shared<std::promise<std::pair<bool, std::string>>>();
  auto future = answer->get_future();
  auto mutex = std::make_shared<std::mutex>();
  CommandCall call;
  call.name = "parse_fof_file";
  // The number 41 ties the parts together: the steps must arrive on that channel, and the cancel
  // below names the same import.
  call.args = {{"filePath", path}, {"holdRecord", true}, {"importId", 41}};
  call.resource_dir = [resources]() -> std::optional<std::filesystem::path> { return resources; };
  call.emit_to_page = [steps, mutex, cancel_first](std::uint64_t channel, const nlohmann::json& message) {
    EXPECT_EQ(channel, 41u);
    // Cancels from inside the first step, while the import is surely still running. This happens
    // before the step is stored, so the step that triggers the cancel is still counted, and before
    // the lock is taken, so the command does not run under it.
    if (cancel_first && steps->empty()) {
      CommandCall cancel;
      cancel.name = "cancel_fof_import";
      cancel.args = {{"importId", 41}};
      // The answer "true" is expected because the import being cancelled is under way at this
      // moment.
      cancel.reply = {[](std::string json) { EXPECT_EQ(json, "true"); },
                      [](std::string error) { ADD_FAILURE() << error; }};
      cancel_fof_import_command(std::move(cancel));
    }
    std::lock_guard lock(*mutex);
    steps->push_back(message);
  };
  call.reply = {[answer](std::string json) {
                  answer->set_value({true, std::move(json)});
                },
                [answer](std::string error) {
                  answer->set_value({false, std::move(error)});
                }};
  ::testing::internal::CaptureStderr();
  parse_fof_file_command(std::move(call));
  // Waits for one of the two replies, so the command may do its work on another thread. The
  // capture ends after this, once the import has written its lines.
  auto outcome = future.get();
  ::testing::internal::GetCapturedStderr();
  return outcome;
}

// Follows a held record through its life: the summary arrives without the data, the body is found
// by its handle and holds the same record as a direct import, and after the release the handle
// leads nowhere.
TEST_F(ImportFixture, AHeldRecordIsAnsweredAsItsSummaryAndSentByItsHandle) {
  install(FakeVariant::complete);
  const auto path = logger_file("gps\tGPS Speed\tkm/h\t0:36 0.1:72 0.2:108\n", "Run 7.xrk");
  std::vector<nlohmann::json> steps;
  const auto [ok, text] = run_held(resources(), path, &steps, false);
  ASSERT_TRUE(ok) << text;
  const auto summary = nlohmann::json::parse(text);
  EXPECT_EQ(summary["points"], 3);
  EXPECT_EQ(summary["filename"], "Run 7.xrk");
  EXPECT_EQ(summary["device_info"]["device"], "VANTOR Data Logger");
  EXPECT_FALSE(summary.contains("data"));
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back()["percent"], 100);
  // Neighbouring steps are compared, so progress may stand still but not go back. Together with
  // the check above, it ends at 100.
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i]["percent"], steps[i - 1]["percent"]);

  const auto handle = summary["handle"].get<std::uint64_t>();
  auto body = HeldBodies::instance().find(handle);
  ASSERT_NE(body, nullptr);
  // The buffer has exactly the size the body reports, and a single read is expected to fill it.
  std::string sent(body->size(), '\0');
  EXPECT_EQ(body->open()->read(sent.data(), sent.size()), sent.size());
  // The whole record, with the page's spelling of its numbers.
  auto whole = import_logger_file(path, resources());
  ASSERT_TRUE(whole);
  const std::string record = session_to_json(std::move(*whole));
  // Compared as parsed JSON, not as text, because the two are spelled differently: 10 and 10.0 are
  // equal as numbers. The text search that follows checks the spelling itself; the rate is 10
  // because 3 samples span 0.2 s.
  EXPECT_EQ(nlohmann::json::parse(sent), nlohmann::json::parse(record));
  EXPECT_NE(sent.find("\"sample_rate\":10,"), std::string::npos) << sent.substr(0, 120);

  CommandCall release;
  release.name = "release_parsed_record";
  release.args = {{"handle", handle}};
  std::string released;
  // Both replies write to the same string, so an error would appear in the comparison below. The
  // string is read right after the command, which must therefore have replied by the time it
  // returns.
  release.reply = {[&](std::string json) { released = json; }, [&](std::string error) { released = error; }};
  release_parsed_record_command(std::move(release));
  EXPECT_EQ(released, "true");
  EXPECT_EQ(HeldBodies::instance().find(handle), nullptr);
}

// A cancel takes effect between steps: the step during which it was asked for is still delivered,
// then the import ends with an error and sends no more. That is why exactly one step is expected.
TEST_F(ImportFixture, ACancelledHeldImportEndsAtItsNextStep) {
  install(FakeVariant::complete);
  const auto path = logger_file("gps\tGPS Speed\tkm/h\t0:36 0.1:72 0.2:108\n");
  std::vector<nlohmann::json> steps;
  const auto [ok, text] = run_held(resources(), path, &steps, true);
  EXPECT_FALSE(ok);
  EXPECT_EQ(text, "Import cancelled");
  EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
}  // namespace pacewise::fof
