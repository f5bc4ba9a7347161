// The post-processing through the real loader: ".drk" files built from the format, loaded
// with a library folder holding the trigger files, and what the load leaves in the measures
// and on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tests/support/log_capture.h"
#include "foundation/tests/support/write_failures.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/post_processing/tests/support/post_processing_files.h"
#include "parsers/drk/post_processing/tests/support/settings_folder.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"

using namespace drk_test;
using namespace drk_post_test;
namespace fs = std::filesystem;

namespace {

// The expected texts and the settings written by the tests spell this id out as 4711, so a change
// here has to be made there too.
constexpr uint32_t kLogger = 4711;
// Closes a run's block when the evaluation went through without output=1. Blocks that report a
// missing or bad input end without it.
const std::string kNoOutputLine =
    "\tNo output requested, to see computation step values please edit file FIA.txt and add a line with "
    "'output=1'\r\n";

// The library folder holds the trigger files and receives the FIA and FMI outputs, while the data
// folder holds the recording and its export. A test writes the triggers, calls Load or LoadAgain,
// and compares the measures of the returned object and the files on disk. Both folders and the
// sensor database are made anew for each test.
class PostProcessingLoad : public ::testing::Test {
 protected:
  PostProcessingLoad() { database_.Build(); }

  // Loads bytes as "<data>/run.drk" with the library folder as CExePathName gives it (no
  // trailing separator); raw mode, so stored samples are their raw values.
  std::unique_ptr<CDRK> Load(const Bytes& bytes, const std::string& name = "run.drk") {
    path_ = data_.File(name);
    DrkFileBuilder::WriteBytes(path_, bytes);
    return LoadAgain();
  }
  // Loads the file of the last Load once more.
  std::unique_ptr<CDRK> LoadAgain() {
    std::string folder = library_.Path();
    folder.pop_back();
    auto drk =
        std::make_unique<CDRK>(fs::path(folder).u16string(), data_.Wide(""), nullptr, &sensors_, nullptr, -1);
    // Starts at a value other than success, so the check below passes only if the load itself sets
    // 0.
    int code = -1;
    drk->ReadDrackFile(fs::path(path_).u16string(), 1, 1, 1, code, nullptr, -1);
    EXPECT_EQ(code, 0);
    return drk;
  }
  std::string RunLine(int run) const { return "Run " + std::to_string(run) + " of file " + path_ + "\r\n"; }

  // 3 s at 100 Hz: 5000 rpm, full throttle, 1150 mbar of boost against a table allowing 1000.
  static DrkFileBuilder BoostFile(uint16_t version = 600) {
    // The builder is returned unbuilt, so a test can choose the version and build the same
    // recording more than once.
    DrkFileBuilder file(version);
    file.Texts("Kart", "Track", "R1");
    file.Add(Stored("RPM", 5, std::vector<int16_t>(300, 5000)));
    file.Add(Stored("Boost", 5, std::vector<int16_t>(300, 1150)));
    file.Add(Stored("Throttle", 5, std::vector<int16_t>(300, 100)));
    file.Add(Lap{3000, 1, 1, 0, 300});
    // Files below version 600 get no run record here; the test with version 450 relies on that.
    if (version >= 600) file.Run(1);
    return file;
  }
  // The extra lines follow the standard ones and need their own line ends. A repeated RPM line
  // adds a candidate name, while a repeated BarometricPressure line overrides the first.
  void WriteFia(const std::string& extra = "") {
    library_.Write(
        "FIA.txt",
        "BarometricPressure=1.01\r\nPboost=Boost\r\nRPM=RPM\r\nThrottle=Throttle\r\nMaxPboost=boost.txt\r\n" +
            extra);
    library_.Write("boost.txt", "1000=1\r\n9000=1\r\n");
  }

  // 400 ms at 50 Hz per run: 5 samples under 9000, 10 over, 5 under.
  static DrkFileBuilder EngineFile(int runs = 1) {
    // The rise from 8500 to 9500 is 1000, under the threshold of 2000, so it arms the count at a
    // limit of 9000. With 4 points the count starts at the fourth sample over the limit: 7 of the
    // 10 are counted, 7 * 20 ms = 0.14 s per run.
    DrkFileBuilder file(600);
    std::vector<int16_t> engine;
    for (int r = 0; r < runs; ++r) {
      for (int16_t v : {8500, 8500, 8500, 8500, 8500}) engine.push_back(v);
      for (int k = 0; k < 10; ++k) engine.push_back(9500);
      for (int k = 0; k < 5; ++k) engine.push_back(8500);
    }
    file.Add(Stored("Engine", 4, engine));
    for (int r = 1; r <= runs; ++r) {
      file.Add(Lap{400, 1, static_cast<uint16_t>(r), 0, 20});
      file.Run(static_cast<int16_t>(r));
    }
    return file;
  }
  // Takes the builder by value, so the caller's own stays as it was. The id is patched in at the
  // place for version 600, so the builder has to be of that version.
  static Bytes WithLogger(DrkFileBuilder file, uint32_t id = kLogger) {
    Bytes bytes = file.Build();
    SetLoggerId(bytes, 600, id);
    return bytes;
  }
  // The seconds and the limit are passed as the text the output prints, such as "0.14" or "13000";
  // points and threshold are fixed at 4 and 2000.
  std::string Summary(const char* seconds, const char* limiter = "9000") const {
    return std::string("\t") + seconds + " seconds over limiter for logger id 4711: with limiter " + limiter +
           ", pts_number 4 and threshold 2000\r\n\r\n";
  }

  // The empty lines around the braces belong to what is appended, so the section follows directly
  // on whatever the settings file already holds.
  static std::string TemplateSection() {
    return "\r\n{\r\nid=4711\r\ncomment=Commento personalizzabile\r\nlimiter=13000\r\npts_number=4\r\n"
           "threshold=2000\r\n}\r\n\r\n";
  }

  SettingsFolder library_;
  SettingsFolder data_;
  std::string path_;
  CDBSensori database_;
  // Takes the address of database_, so it is declared after it: members are constructed in this
  // order and destroyed in reverse.
  CSensori sensors_{&database_};
};

}  // namespace

TEST_F(PostProcessingLoad, FiaTxtAndItsTableGiveTheSixChannels) {
  WriteFia();
  const auto drk = Load(BoostFile().Build());
  // The computed channels follow the three stored ones, which gives them the indexes 3 to 8 used
  // below and in the next test.
  EXPECT_EQ(NamesOf(*drk), (std::vector<std::string>{"RPM", "Boost", "Throttle", "FlagFIA", "LimitFIA",
                                                     "ValFIA", "IntegFIA", "Ctr30FIA", "Ctr100FIA"}));
  const std::vector<float> flag = SamplesOf(*drk, 3);
  ASSERT_EQ(flag.size(), 300u);
  // 1.5 mbar s per 10 ms step: the accumulator passes 100 at step 66 and the flag stays up.
  EXPECT_EQ(flag[65], 0);
  for (size_t k = 66; k < 300; ++k) ASSERT_EQ(flag[k], 1) << k;
  for (float v : SamplesOf(*drk, 4)) ASSERT_EQ(v, 1000);
  for (float v : SamplesOf(*drk, 5)) ASSERT_EQ(v, 1150);
  // 150 mbar over the limit for 10 ms is 1.5 mbar s, and 300 such steps make 450.
  EXPECT_FLOAT_EQ(SamplesOf(*drk, 6)[299], 450);
  // The boost never drops under the limit, so the accumulator only climbs and passes 30 and 100
  // once each.
  EXPECT_EQ(SamplesOf(*drk, 7)[299], 1);
  EXPECT_EQ(SamplesOf(*drk, 8)[299], 1);
  // The output holds only the last computation's block.
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), RunLine(1) + kNoOutputLine);
}

TEST_F(PostProcessingLoad, OutputOneChangesNoChannelAndWritesTheStepValues) {
  WriteFia();
  const auto plain = Load(BoostFile().Build());
  WriteFia("output=1\r\n");
  const auto stepped = Load(BoostFile().Build());
  // The first object keeps its samples in memory, so it can still be compared after the second
  // load has rewritten the recording and the output.
  for (int32_t i = 3; i < 9; ++i) EXPECT_EQ(SamplesOf(*stepped, i), SamplesOf(*plain, i)) << i;
  const std::string out = library_.Read("FIA_comp_output.txt");
  EXPECT_EQ(out.find("No output requested"), std::string::npos);
  EXPECT_EQ(out.rfind(RunLine(1), 0), 0u);
  // A constant boost leaves both filter stages unchanged, so all three series begin with the
  // stored 1150.
  for (const char* series :
       {"\tvantor_PboostSignal, 1150, ", "\tvantor_PboostPostIIR, 1150, ", "\tvantor_PboostFiltered, 1150, "})
    EXPECT_NE(out.find(series), std::string::npos) << series;
}

TEST_F(PostProcessingLoad, MissingInputsAreNamedAndZeroTheFlag) {
  library_.Write("FIA.txt", "Pboost=Boost\r\nRPM=RPM\r\n");
  const auto drk = Load(BoostFile().Build());
  // Both missing inputs are named in one block. The settings lack a MaxPboost line as well, but
  // that isn't reported while other inputs are missing.
  EXPECT_EQ(
      library_.Read("FIA_comp_output.txt"),
      RunLine(1) +
          "\tCan't find any Throttle channel, please edit file FIA.txt and add a line with correct Throttle "
          "channel name 'Throttle=CorrectName'\r\n"
          "\tCan't find any Barometric Pressure value, please edit file FIA.txt and add a line with "
          "'BarometricPressure=Value'\r\n");
  // The channel is still added when nothing can be evaluated; its samples are then 0 and not left
  // unset.
  for (float v : SamplesOf(*drk, IndexOf(*drk, "FlagFIA"))) ASSERT_EQ(v, 0);
}

TEST_F(PostProcessingLoad, TableProblemsGiveTheirMessages) {
  struct Case {
    const char* what;
    std::string fiaExtra;
    std::string table;
    bool tableWritten;
    std::string block;
  };
  const std::string tablePath = library_.File("boost.txt");
  // The point at 0 rpm is dropped, which leaves one, too few for a table. The pressure cases add a
  // second BarometricPressure line, and the later one counts. 1e38 bar still fits a float, but a
  // thousand times that in mbar would not.
  const std::vector<Case> cases = {
      {"no table name", "", "", false,
       "\tMaxPboost correction is disabled. To enable it, please edit file FIA.txt and add a line with "
       "correct file "
       "name 'MaxPboost=CorrectFileName.txt'\r\n"},
      {"a missing table", "MaxPboost=boost.txt\r\n", "", false,
       "\tCan't find any file for MaxPboost correction (" + tablePath +
           ")\r\n\tPlease doublecheck the file FIA.txt has a line with "
           "'MaxPboost=CorrectFileName.txt',\r\n\tor that "
           "the file 'CorrectFileName.txt' is truly existing.\r\n"},
      {"one usable point", "MaxPboost=boost.txt\r\n", "1000=1\r\n0=2\r\n", true,
       "\tCan't correctly interpret file " + tablePath + "\r\n"},
      {"a negative pressure", "MaxPboost=boost.txt\r\nBarometricPressure=-1\r\n", "1000=1\r\n9000=1\r\n",
       true,
       "\tCan't interpret Barometric Pressure value, please edit file FIA.txt and add a line with "
       "'BarometricPressure=CorrectValue'\r\n"},
      {"an absurd pressure", "MaxPboost=boost.txt\r\nBarometricPressure=1e38\r\n", "1000=1\r\n9000=1\r\n",
       true,
       "\tCan't interpret Barometric Pressure value, please edit file FIA.txt and add a line with "
       "'BarometricPressure=CorrectValue'\r\n"},
  };
  for (const Case& c : cases) {
    // The table of the case before would otherwise still be there for a case that wants none;
    // removing a file that doesn't exist is no error.
    fs::remove(library_.File("boost.txt"));
    library_.Write("FIA.txt", "BarometricPressure=1.01\r\nPboost=Boost\r\nRPM=RPM\r\nThrottle=Throttle\r\n" +
                                  c.fiaExtra);
    if (c.tableWritten) library_.Write("boost.txt", c.table);
    Load(BoostFile().Build());
    EXPECT_EQ(library_.Read("FIA_comp_output.txt"), RunLine(1) + c.block) << c.what;
  }
}

TEST_F(PostProcessingLoad, CandidateNamesByMeasureIndex) {
  // "RPM2" lies before "RPM" and idles at 1500: when both are listed it is used, and the
  // integral never grows.
  DrkFileBuilder file(600);
  file.Texts("Kart", "Track", "R1");
  file.Add(Stored("RPM2", 5, std::vector<int16_t>(300, 1500)));
  file.Add(Stored("RPM", 5, std::vector<int16_t>(300, 5000)));
  file.Add(Stored("Boost", 5, std::vector<int16_t>(300, 1150)));
  file.Add(Stored("Throttle", 5, std::vector<int16_t>(300, 100)));
  file.Add(Lap{3000, 1, 1, 0, 300}).Run(1);
  // A candidate name that matches no measure does no harm: RPM is still found and the integral
  // reaches its 450.
  WriteFia("RPM=Nothing\r\n");
  auto drk = Load(file.Build());
  EXPECT_FLOAT_EQ(SamplesOf(*drk, IndexOf(*drk, "IntegFIA"))[299], 450);
  // RPM stands first in the settings, yet RPM2 is taken because its measure comes first in the
  // file. Its 1500 rpm is too low for the integral, which is held at 0.
  WriteFia("RPM=RPM2\r\n");
  drk = Load(file.Build());
  EXPECT_EQ(SamplesOf(*drk, IndexOf(*drk, "IntegFIA"))[299], 0);
}

TEST_F(PostProcessingLoad, OtherRacersSectionWritesTheRunLineAlone) {
  // The recording's racer is R1, so the only section doesn't apply and no input is looked for, not
  // even to report it missing.
  library_.Write("FIA.txt", "{\r\nracer=R2\r\nRPM=RPM\r\n}\r\n");
  Load(BoostFile().Build());
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), RunLine(1));
}

TEST_F(PostProcessingLoad, VersionsFrom400HaveRunsAndEarlierOnesNone) {
  WriteFia();
  // Version 450 is built without a run record, and the output still names run 1.
  Load(BoostFile(450).Build());
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), RunLine(1) + kNoOutputLine);
  // Without this the block of the load above would still be there and hide that the older version
  // writes nothing.
  fs::remove(library_.File("FIA_comp_output.txt"));
  DrkFileBuilder old(320);
  old.Texts("Kart", "Track", "R1");
  Measure m;
  m.name = "RPM";
  m.sensorCode = 7;
  m.values = std::vector<float>(30, 5000);
  old.Add(m).Add(Lap{3000, 1, 1, 0, 30});
  Load(old.Build());
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), "");
}

TEST_F(PostProcessingLoad, EveryLimiterComputationAppendsItsBlocks) {
  // pts_number and threshold are left out, so the summaries also check their fallbacks of 4 and
  // 2000.
  library_.Write("FMI-limiter.txt", "{\r\nid=4711\r\nlimiter=9000\r\n}\r\n");
  const auto drk = Load(WithLogger(EngineFile(2)));
  const int32_t limiter = IndexOf(*drk, "FMI_Limiter");
  ASSERT_EQ(limiter, 1);
  const std::vector<float> s = SamplesOf(*drk, limiter);
  ASSERT_EQ(s.size(), 40u);
  // Sample 19 is the last of the first run and holds its total: 7 counted samples of 20 ms.
  EXPECT_NEAR(s[19], 0.14f, 1e-6f);
  EXPECT_EQ(s[20], 0);  // each run counts from 0
  EXPECT_NEAR(s[39], 0.14f, 1e-6f);
  // Adding the channel computes it, and ensuring it computes it again: two blocks per run.
  const std::string computation = RunLine(1) + Summary("0.14") + RunLine(2) + Summary("0.14");
  EXPECT_EQ(library_.Read("FMI-output.txt"), computation + computation);
  // The next load adds to it; the settings file stays as it was.
  LoadAgain();
  EXPECT_EQ(library_.Read("FMI-output.txt"), computation + computation + computation + computation);
  EXPECT_EQ(library_.Read("FMI-limiter.txt"), "{\r\nid=4711\r\nlimiter=9000\r\n}\r\n");
}

TEST_F(PostProcessingLoad, AnotherLoggersFileGetsTheTemplateOnceAndThen13000) {
  library_.Write("FMI-limiter.txt", "{\r\nid=1\r\n}\r\n");
  const auto drk = Load(WithLogger(EngineFile(2)));
  // The template is appended after the other logger's section, which stays untouched, and just
  // once although four run computations take place.
  EXPECT_EQ(library_.Read("FMI-limiter.txt"), "{\r\nid=1\r\n}\r\n" + TemplateSection());
  // The first run of the first computation adds the template; every later run reads it.
  EXPECT_EQ(library_.Read("FMI-output.txt"), RunLine(1) + "\r\n" + RunLine(2) + Summary("0", "13000") +
                                                 RunLine(1) + Summary("0", "13000") + RunLine(2) +
                                                 Summary("0", "13000"));
  // 9500 rpm never reaches the template's 13000.
  for (float v : SamplesOf(*drk, IndexOf(*drk, "FMI_Limiter"))) EXPECT_EQ(v, 0);
}

TEST_F(PostProcessingLoad, AStoredLimiterMeasureWithoutTheTriggerFileMakesItFromTheTemplate) {
  // 5 samples under 13000, 10 over, 5 under: counted with the template's limit, never with the
  // built-in 9000 (the first sample already lies far over it).
  DrkFileBuilder file(600);
  // The same shape as EngineFile, moved up around 13000: the rise of 1000 stays under the
  // threshold, and 7 of the 10 samples over the limit are counted.
  std::vector<int16_t> engine(5, 12500);
  engine.insert(engine.end(), 10, 13500);
  engine.insert(engine.end(), 5, 12500);
  file.Add(Stored("Engine", 4, engine));
  file.Add(StoredLimiterMeasure(20));
  file.Add(Lap{400, 1, 1, 0, 20}).Run(1);
  const auto drk = Load(WithLogger(file));
  EXPECT_EQ(library_.Read("FMI-limiter.txt"), TemplateSection());
  // Computed with the other measures (the template is made), then by the trigger file it made.
  EXPECT_EQ(library_.Read("FMI-output.txt"), RunLine(1) + "\r\n" + RunLine(1) + Summary("0.14", "13000"));
  // The stored measure itself, right after Engine, takes the result.
  ASSERT_EQ(IndexOf(*drk, "FMI_Limiter"), 1);
  const std::vector<float> s = SamplesOf(*drk, 1);
  ASSERT_EQ(s.size(), 20u);
  EXPECT_NEAR(s[19], 0.14f, 1e-6f);
}

TEST_F(PostProcessingLoad, LimiterBlocksForBadSettings) {
  struct Case {
    const char* settings;
    std::string block;
  };
  // Two points are refused with a suggested section. The window length is unsigned and can't hold
  // -1, so that case ends as a window too long to allocate; its block has no line end, and the
  // next run line follows on the same line.
  const std::vector<Case> cases = {
      {"{\r\nid=4711\r\npts_number=2\r\n}\r\n",
       "\tBad 'pts_number' value (2) for logger id 4711, please edit file FMI-limiter.txt and add a section "
       "with correct values \r\n{\r\npts_number=4\r\n}\r\n\r\n\r\n"},
      {"{\r\nid=4711\r\npts_number=-1\r\n}\r\n", "\r\n\tCan't alloc mem"},
  };
  for (const Case& c : cases) {
    // This output is only ever appended to, so each case has to start without it.
    fs::remove(library_.File("FMI-output.txt"));
    library_.Write("FMI-limiter.txt", c.settings);
    Load(WithLogger(EngineFile(1)));
    // One run computed twice in a load gives the same block twice.
    EXPECT_EQ(library_.Read("FMI-output.txt"), RunLine(1) + c.block + RunLine(1) + c.block) << c.settings;
  }
}

TEST_F(PostProcessingLoad, ExportWritesTheListedChannelsExactly) {
  // The rate stands before the section and still holds for it. The name "rpm" matches no channel
  // because case counts, and gives no column; RPM listed twice gives two.
  library_.Write("Exporter.txt",
                 "frq=20\r\n{\r\nracer=R1\r\nch=RPM\r\nch=Boost\r\nch=rpm\r\nch=RPM\r\n}\r\n");
  DrkFileBuilder file(600);
  file.Texts("Kart", "Track", "R1");
  file.Add(Stored("RPM", 2, {1000, 2000, 3000, 4000, 5000}));  // 10 Hz
  file.Add(Stored("Boost", 1, {10, 20, 30}));                  // 2 Hz
  file.Add(Lap{250, 1, 1, 0, 3}).Run(1);
  Load(file.Build());
  // A row every 50 ms over 250 ms makes five. RPM has a sample every 100 ms, so every second row
  // lies half way between two: 1500 between 1000 and 2000. Boost climbs by 10 in 500 ms, thus by 1
  // per row.
  EXPECT_EQ(data_.Read("run.drk.export.csv"),
            "RPM, Boost, RPM, \r\n"
            "u, u, u, \r\n"
            "1000, 10, 1000, \r\n"
            "1500, 11, 1500, \r\n"
            "2000, 12, 2000, \r\n"
            "2500, 13, 2500, \r\n"
            "3000, 14, 3000, \r\n");
}

TEST_F(PostProcessingLoad, ExportRowsAndRuns) {
  // frq=10 over a 65 s run: 650 rows of 100 ms.
  library_.Write("Exporter.txt", "frq=10\r\nch=RPM\r\n");
  DrkFileBuilder longRun(600);
  std::vector<int16_t> rpm(650);
  // Each sample holds its own index, so at one row per sample the last row has to read 649.
  for (size_t k = 0; k < rpm.size(); ++k) rpm[k] = static_cast<int16_t>(k);
  longRun.Add(Stored("RPM", 2, rpm)).Add(Lap{65000, 1, 1, 0, 650}).Run(1);
  Load(longRun.Build());
  const std::string csv = data_.Read("run.drk.export.csv");
  size_t lines = 0;
  for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 652u);
  EXPECT_NE(csv.find("\r\n649, \r\n"), std::string::npos);

  // A run longer than the recording: its last rows repeat the last sample.
  DrkFileBuilder longer(600);
  // Four samples cover 400 ms of a 600 ms lap, so the fifth and sixth rows repeat the 4.
  longer.Add(Stored("RPM", 2, {1, 2, 3, 4})).Add(Lap{600, 1, 1, 0, 4}).Run(1);
  Load(longer.Build());
  EXPECT_EQ(data_.Read("run.drk.export.csv"), "RPM, \r\nu, \r\n1, \r\n2, \r\n3, \r\n4, \r\n4, \r\n4, \r\n");

  // Two runs: only the second run's rows remain, starting at its first lap.
  DrkFileBuilder twoRuns(600);
  twoRuns.Add(Stored("RPM", 2, {1, 2, 3, 4, 5, 6}));
  twoRuns.Add(Lap{300, 1, 1, 0, 3}).Add(Lap{300, 1, 2, 0, 3}).Run(1).Run(2);
  Load(twoRuns.Build());
  EXPECT_EQ(data_.Read("run.drk.export.csv"), "RPM, \r\nu, \r\n4, \r\n5, \r\n6, \r\n");

  // Laps that carry no run number: the run takes lap 0's window.
  DrkFileBuilder unnumbered(600);
  // The laps say run 0 while the run record says 1. Lap 0 lasts 200 ms, which is two rows of 100
  // ms.
  unnumbered.Add(Stored("RPM", 2, {1, 2, 3, 4, 5, 6}));
  unnumbered.Add(Lap{200, 1, 0, 0, 2}).Add(Lap{400, 2, 0, 0, 4}).Run(1);
  Load(unnumbered.Build());
  EXPECT_EQ(data_.Read("run.drk.export.csv"), "RPM, \r\nu, \r\n1, \r\n2, \r\n");
}

TEST_F(PostProcessingLoad, ExportMessagesAndHostileDurations) {
  DrkFileBuilder file(600);
  // The messages put the racer's name in square brackets; a name with a bracket of its own has to
  // come through unchanged.
  file.Texts("Kart", "Track", "R]1");
  file.Add(Stored("RPM", 2, {1, 2, 3}));
  file.Add(Lap{300, 1, 1, 0, 3}).Run(1);
  const std::string settings = library_.File("Exporter.txt");

  // With no section for the racer, the message is written to the export file in place of the rows.
  library_.Write("Exporter.txt", "{\r\nracer=R2\r\nch=RPM\r\n}\r\n");
  Load(file.Build());
  EXPECT_EQ(data_.Read("run.drk.export.csv"),
            "Please doublecheck parameters for racer [R]1] in file: " + settings);

  library_.Write("Exporter.txt", "ch=rpm\r\n");
  Load(file.Build());
  EXPECT_EQ(data_.Read("run.drk.export.csv"), "No valid channel name for racer [R]1] in file: " + settings +
                                                  "\r\nPlease notice that channels names are case sensitive");

  // A negative rate: the two header lines and no row.
  library_.Write("Exporter.txt", "frq=-5\r\nch=RPM\r\n");
  Load(file.Build());
  EXPECT_EQ(data_.Read("run.drk.export.csv"), "RPM, \r\nu, \r\n");

  // A lap claiming 49 days at 1000 Hz would be 4e9 rows; the rows stop once the recording's
  // own length has passed its end.
  library_.Write("Exporter.txt", "frq=1000\r\nch=RPM\r\n");
  DrkFileBuilder hostile(600);
  hostile.Add(Stored("RPM", 2, {1, 2, 3}));
  hostile.Add(Lap{0xFFFFFFF0u, 1, 1, 0, 3}).Run(1);
  Load(hostile.Build());
  const std::string csv = data_.Read("run.drk.export.csv");
  size_t rows = 0;
  for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
  // Three samples at 10 Hz last 300 ms, which is 300 rows at 1000 Hz; as many again follow past
  // the end, then the rows stop.
  EXPECT_EQ(rows, 2u + 600u);
}

TEST_F(PostProcessingLoad, NoTriggerFilesNoOutputs) {
  const auto drk = Load(WithLogger(EngineFile(1)));
  EXPECT_EQ(NamesOf(*drk), std::vector<std::string>{"Engine"});
  // Nothing is created in the library folder either: no settings template and no empty output.
  EXPECT_TRUE(fs::is_empty(library_.Path()));
  EXPECT_FALSE(data_.Exists("run.drk.export.csv"));
  // A folder named like a trigger file does not count.
  fs::create_directory(library_.File("FIA.txt"));
  EXPECT_EQ(NamesOf(*Load(BoostFile().Build())), (std::vector<std::string>{"RPM", "Boost", "Throttle"}));
}

TEST_F(PostProcessingLoad, FilesDifferingInLetterCaseAreFound) {
  library_.Write("fia.TXT",
                 "BarometricPressure=1.01\r\nPboost=Boost\r\nRPM=RPM\r\nThrottle=Throttle\r\nMaxPboost="
                 "maps\\boost.txt\r\n");
  fs::create_directory(library_.File("maps"));
  // The settings name this file with a backslash and in lower case; both have to be resolved to
  // find the table.
  library_.Write("maps/BOOST.txt", "1000=1\r\n9000=1\r\n");
  library_.Write("exporter.txt", "ch=RPM\r\n");
  const auto drk = Load(BoostFile().Build());
  // The flag can only rise if the table was found and read.
  EXPECT_EQ(SamplesOf(*drk, IndexOf(*drk, "FlagFIA"))[299], 1);
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), RunLine(1) + kNoOutputLine);
  EXPECT_TRUE(data_.Exists("run.drk.export.csv"));
}

namespace {

// Every entry of the folder, by name: no new file left beside the outputs.
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted to make two listings
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(PostProcessingLoad, FailedWritesLeaveTheEarlierOutputsWholeAndAreLogged) {
  WriteFia();
  library_.Write("Exporter.txt", "ch=RPM\r\n");
  // This load creates every output first, so the listings taken below already hold them and any
  // further entry is a leftover of the failed write.
  Load(BoostFile().Build());
  const std::string earlier(10500, 'e');
  library_.Write("FIA_comp_output.txt", earlier);
  data_.Write("run.drk.export.csv", earlier);
  const std::vector<std::string> libraryBefore = EntriesOf(library_.Path());
  const std::vector<std::string> dataBefore = EntriesOf(data_.Path());
  {
    const FileSizeLimitOfZero fullDisk;
    const LogCapture log;
    // LoadAgain and not Load, because Load would rewrite the recording itself while no file can be
    // written. The load still has to report success; failed outputs are only logged.
    LoadAgain();
    EXPECT_TRUE(log.Has({"FIA_comp_output.txt", "keeps what it held"}));
    EXPECT_TRUE(log.Has({"run.drk.export.csv", "keeps what it held"}));
  }
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), earlier);
  EXPECT_EQ(data_.Read("run.drk.export.csv"), earlier);
  EXPECT_EQ(EntriesOf(library_.Path()), libraryBefore);
  EXPECT_EQ(EntriesOf(data_.Path()), dataBefore);
  // With room again the outputs are written anew.
  LoadAgain();
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), RunLine(1) + kNoOutputLine);
  EXPECT_EQ(data_.Read("run.drk.export.csv").substr(0, 5), "RPM, ");
}

TEST_F(PostProcessingLoad, AnAppendCutOffByAFullDiskIsTakenBackAndLogged) {
  // Another logger's section: every run tries the template and its block. Within 20 bytes both
  // appends stop half way.
  const std::string settings = "{\r\nid=1\r\n}\r\n";
  const std::string earlier = "earlier\r\n";
  library_.Write("FMI-limiter.txt", settings);
  Load(WithLogger(EngineFile(1)));
  // The load above has added the template and a block, so both files are put back to a known short
  // content.
  library_.Write("FMI-limiter.txt", settings);
  library_.Write("FMI-output.txt", earlier);
  {
    // The settings take 12 bytes and the earlier output 9, so 8 and 11 bytes of an append fit
    // before the limit of 20 is hit.
    const FileSizeLimit nearlyFull(20);
    const LogCapture log;
    LoadAgain();
    EXPECT_TRUE(log.Has({"Can't append to", "FMI-limiter.txt"}));
    EXPECT_TRUE(log.Has({"Can't append to", "FMI-output.txt"}));
  }
  // The part that did get written is cut off again, leaving the length and content from before the
  // append.
  EXPECT_EQ(library_.Read("FMI-limiter.txt"), settings);
  EXPECT_EQ(library_.Read("FMI-output.txt"), earlier);
}

TEST_F(PostProcessingLoad, AReadOnlyLibraryFolderKeepsTheOutputAsItWas) {
  WriteFia();
  library_.Write("FIA_comp_output.txt", "earlier\r\n");
  std::string folder = library_.Path();
  folder.pop_back();
  {
    const ReadOnlyFolder readOnly(folder);
    // Some accounts and file systems let writes through whatever the folder's mode, and then there
    // is no failure to observe.
    if (readOnly.Writable()) GTEST_SKIP() << "this file system ignores the folder's mode";
    const LogCapture log;
    // Load can be used here since the recording goes to the data folder, which stays writable.
    Load(BoostFile().Build());
    EXPECT_TRUE(log.Has({"FIA_comp_output.txt", "keeps what it held"}));
  }
  // Neither appended to nor emptied.
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), "earlier\r\n");
}

TEST_F(PostProcessingLoad, OutputsReplaceLinksAtTheirNamesAndNeverWriteThroughThem) {
  WriteFia();
  library_.Write("Exporter.txt", "ch=RPM\r\n");
  // A hard link at the export path: the other name keeps its bytes.
  data_.Write("mine.csv", "mine");
  // Both names share one file, so writing in place would change mine.csv too. It keeps its bytes
  // only if a new file takes over the export's name.
  fs::create_hard_link(data_.File("mine.csv"), data_.File("run.drk.export.csv"));
  // A link whose name differs only in letter case from the FIA output is not the output.
  library_.Write("keep.txt", "keep");
  // Trigger files are found whatever their letter case, but an output goes to its exact name;
  // otherwise this link would lead the block into keep.txt.
  fs::create_symlink(library_.File("keep.txt"), library_.File("fia_comp_output.txt"));
  Load(BoostFile().Build());
  EXPECT_EQ(data_.Read("mine.csv"), "mine");
  EXPECT_EQ(data_.Read("run.drk.export.csv").substr(0, 5), "RPM, ");
  EXPECT_TRUE(fs::is_symlink(library_.File("fia_comp_output.txt")));
  EXPECT_EQ(library_.Read("keep.txt"), "keep");
  EXPECT_EQ(library_.Read("FIA_comp_output.txt"), RunLine(1) + kNoOutputLine);
}
