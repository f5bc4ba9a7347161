// The ".drk" loader on files built from the format: the builder itself, the result codes and
// their texts, the version texts, the readers' edge cases, damaged headers and the backup.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/loader/backup_copy.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/session_type_names.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"

using namespace drk_test;
namespace fs = std::filesystem;

namespace {

std::string Hex(const Bytes& bytes, size_t from, size_t count) {
  std::string out;
  char two[4];
  for (size_t i = from; i < from + count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// The later steps, recorded in the order the load calls them.
// The work folder of the version-500 road: a folder of the test's own.
std::u16string WorkFolder() {
  static const ScopedTempFolder folder;
  return folder.WidePath();
}

class RecordingDrk : public CDRK {
 public:
  explicit RecordingDrk(CDRKGestMathChan* math = nullptr)
      : CDRK(u"/lib", WorkFolder(), nullptr, nullptr, math, -1) {}
  std::vector<std::string> steps;
  bool ComputeDistance() override {
    steps.push_back("distance");
    return true;
  }
  void FindBestLaps() override { steps.push_back("best laps"); }
  void BuildLapTimeTable(bool) override { steps.push_back("lap table"); }
  void BuildRunList(CTipoVeicolo*, int) override { steps.push_back("runs"); }
  bool AssicuraPresenzaCanaleMatematico(int kind, bool) override {
    steps.push_back("built-in " + std::to_string(kind));
    return true;
  }
  void RunTriggerFiles() override { steps.push_back("trigger files"); }
  int ReadVersion500Samples(DrkInput& input, int& code) override {
    steps.push_back("version 500");
    return CDRK::ReadVersion500Samples(input, code);
  }
};

class DrkLoader : public ::testing::Test {
 protected:
  std::u16string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder_.File(name);
    DrkFileBuilder::WriteBytes(path, bytes);
    return fs::path(path).u16string();
  }
  // The code of a load with the body.
  int Load(CDRK& drk, const Bytes& bytes, int body = 1) {
    int code = -1;
    const int ok = drk.ReadDrackFile(Write("t.drk", bytes), body, 1, 0, code, nullptr, -1);
    EXPECT_EQ(ok == 1, code == 0) << code;
    fs::remove(folder_.File("t.bak"));
    return code;
  }
  int Load(const Bytes& bytes, int body = 1) {
    RecordingDrk drk;
    return Load(drk, bytes, body);
  }
  ScopedTempFolder folder_;
};

}  // namespace

TEST(DrkFileBuilder, WritesTheBytesOfTheFormat) {
  // Version 400, one measure "Speed" of two samples at 10 Hz, one lap: 150 + 360 + 668 + 134 + 4.
  const Bytes v400 = SmallFile(400, 2).Build();
  ASSERT_EQ(v400.size(), 1316u);
  EXPECT_EQ(Hex(v400, 0, 4), "52449001");
  // Stored length 1316, duration 200 ms, float size 8, counts 1 measure, 1 lap, 1 stored, 0 math.
  EXPECT_EQ(Hex(v400, 84, 20),
            "24050000c800000008000000010001000100"
            "0000");
  EXPECT_EQ(Hex(v400, 121, 4), "04000000");
  EXPECT_EQ(Hex(v400, 1312, 4), "64006500");
  // Version 600: an extra record of 64 bytes 0x01 sums to 64 behind its record header.
  const Bytes v600 = SmallFile(600, 2).Extra(1).Build();
  const size_t extraHeader = v600.size() - 4 - 64 - 32;
  EXPECT_EQ(Hex(v600, extraHeader, 8), "0000000040000000");
  EXPECT_EQ(Hex(v600, 0, 4), "00005802");
}

TEST(DrkLayout, TheFloatBlockAFileMayAskForGrowsWithTheFile) {
  // A file of 2^28 bytes and more holds 2^27 recorded samples and more: 4 bytes each in the float
  // block, before any math measure. A fixed 512 MiB refused every such file.
  struct Case {
    uint64_t fileBytes;
    uint64_t atLeast;
    uint64_t atMost;
  };
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  for (const Case& c : {
           Case{0, 512 * kMiB, 512 * kMiB},
           Case{40000, 512 * kMiB, 512 * kMiB},
           Case{64 * kMiB, 512 * kMiB, 512 * kMiB},
           Case{268536576, 2 * uint64_t{268536576} + 8 * kMiB, 8 * uint64_t{268536576}},
           Case{296 * kMiB, 2 * 296 * kMiB, 8 * 296 * kMiB},
           Case{0xFFFFFFFFu, 0xFFFFFFFCu, 0xFFFFFFFCu},
       }) {
    const uint64_t largest = drk::LargestFloatBlock(c.fileBytes);
    EXPECT_GE(largest, c.atLeast) << c.fileBytes;
    EXPECT_LE(largest, c.atMost) << c.fileBytes;
  }
}

TEST(DrkMessages, TableAndLookup) {
  CDRK drk(u"", u"", nullptr, nullptr, nullptr, -1);
  ASSERT_EQ(drk.Messages().size(), 26u);
  for (size_t i = 0; i < 26; ++i) {
    EXPECT_EQ(drk.Messages()[i].code, static_cast<int32_t>(i));
    EXPECT_EQ(drk.Messages()[i].table, u"MSG_TABLE");
  }
  struct Case {
    int32_t code;
    const char16_t* key;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"MSG_ALL_OK", u"All OK."},
      {1, u"MSGAPP_ERROR_OPENING_FILE", u"Error opening file."},
      {6, u"MSGAPP_READONLY",
       u"File has 'Read Only' attribute checked. Remove such attribute to be able to open it."},
      {20, u"MSGAPP_ERROR_OPENING_FILE", u"Error opening file."},
      {25, u"MSG_IMPORT_FREQ_NC", u"Uncompatible sampling frequency."},
      {26, u"MSG_IMPORT_FREQ_NC", u"Uncompatible sampling frequency."},
      {-1, u"MSG_IMPORT_FREQ_NC", u"Uncompatible sampling frequency."},
      {1000, u"MSG_IMPORT_FREQ_NC", u"Uncompatible sampling frequency."},
      {1002, u"MSGAPP_INSUFF_TRY",
       u"Insufficient memory to perform the operation. Try to close other applications."},
      {1005, u"MSG_ENDTABLE", u"Generic error in Kordel files management."},
      {5000, u"MSG_ENDTABLE", u"Generic error in Kordel files management."},
  };
  for (const Case& c : cases) {
    const DrkMessage m = drk.MessageText(c.code);
    EXPECT_EQ(m.key, c.key) << c.code;
    EXPECT_EQ(m.text, c.text) << c.code;
    EXPECT_EQ(m.table, u"MSG_TABLE") << c.code;
  }
}

TEST(DrkTexts, SessionTypesAndVehicleTypes) {
  const std::pair<int32_t, const char*> names[] = {
      {0, "Generic testing"}, {20, "Top-Six"}, {21, "Test "}, {38, "A-Main"}, {39, "B-Feature"},
      {41, "Dyno"},           {42, ""},        {-1, ""},      {1000, ""}};
  for (const auto& [code, text] : names) EXPECT_EQ(SessionTypeName(code), text) << code;
  DrkMathDefinition definition;
  definition.Init();
  EXPECT_STREQ(definition.name, "New Channel");
  EXPECT_STREQ(definition.unit, "unit");
  EXPECT_EQ(definition.kind, 1);
  EXPECT_EQ(definition.rateCode, 2);
  EXPECT_EQ(definition.sensorByte113, 2);
  EXPECT_EQ(definition.enabled, 0);
  const CTipoVeicolo two(2, 5);
  EXPECT_EQ(two.Type(), 2);
  EXPECT_EQ(two.Option(2), 1);
  const CTipoVeicolo seven(7, 9);
  EXPECT_EQ(seven.Type(), 4);
  EXPECT_EQ(seven.Option(4), 3);
  const CTipoVeicolo negative(-4, 1);
  EXPECT_EQ(negative.Type(), 0);
  EXPECT_EQ(negative.Option(0), 1);
}

TEST_F(DrkLoader, ResultCodesOneToTen) {
  const Bytes good = SmallFile(450).Build();
  auto with = [](Bytes bytes, size_t at, auto value) {
    test_bytes::PutAt(bytes, at, value);
    return bytes;
  };
  DrkFileBuilder noLaps(450);
  Measure m;
  m.raw = {1, 2};
  noLaps.Add(m);
  DrkFileBuilder noMeasures(450);
  noMeasures.Add(Lap{});
  DrkFileBuilder noRuns = SmallFile(600);
  noRuns = DrkFileBuilder(600);
  noRuns.Add(m).Add(Lap{});
  struct Case {
    const char* what;
    Bytes bytes;
    int code;
  };
  const std::vector<Case> cases = {
      {"sound", good, 0},
      {"empty file", {}, 2},
      {"unknown version", with(good, 2, uint16_t{300}), 2},
      {"group sum", SmallFile(600).BreakGroupSum(2).Build(), 3},
      {"device group sum", SmallFile(700).BreakGroupSum(3).Build(), 3},
      {"signature", with(good, 0, uint16_t{0x4453}), 4},
      {"stored length", with(good, 84, uint32_t{5}), 5},
      {"no laps", noLaps.Build(), 7},
      {"no measures", noMeasures.Build(), 8},
      {"no runs", noRuns.Build(), 9},
      {"no raw samples", with(good, 121, uint32_t{0}), 10},
      {"no float samples", with(good, 92, uint32_t{0}), 10},
      {"lap record sum", SmallFile(600).BreakRecordSum('l', 0).Build(), 3},
      {"version 500 without analysis data", SmallFile(500).Build(), 1001},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), c.code) << c.what;
  RecordingDrk missing;
  int code = -1;
  EXPECT_EQ(missing.ReadDrackFile(fs::path(folder_.File("none.drk")).u16string(), 1, 1, 0, code, nullptr, -1),
            0);
  EXPECT_EQ(code, 1);
  const std::string fifo = folder_.File("fifo.drk");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(missing.ReadDrackFile(fs::path(fifo).u16string(), 0, 0, 0, code, nullptr, -1), 0);
  EXPECT_EQ(code, 1);
}

TEST_F(DrkLoader, AVersion600FileWithAWrongStoredLengthOpensAndIsMarkedModified) {
  Bytes bytes = SmallFile(600).Build();
  test_bytes::PutAt<uint32_t>(bytes, 32 + 84, 5);
  // Keep group 1's sum right after the change.
  uint32_t sum = ByteSum(bytes, 32, 32 + 150 + 874);
  test_bytes::PutAt<uint32_t>(bytes, 4, sum);
  RecordingDrk drk;
  EXPECT_EQ(Load(drk, bytes), 0);
  EXPECT_TRUE(drk.Modified());
}

TEST_F(DrkLoader, AVersion600Or700FileIsReadAsLaidOutWhateverItsHeaderRepeats) {
  for (const uint16_t version : {600, 700}) {
    for (const uint16_t repeated : {uint16_t{0}, uint16_t{450}, uint16_t{653}}) {
      Bytes bytes = SmallFile(version).Build();
      test_bytes::PutAt<uint16_t>(bytes, 32 + 2, repeated);
      test_bytes::PutAt<uint32_t>(bytes, 4, ByteSum(bytes, 32, 32 + 150 + 874));
      RecordingDrk drk;
      EXPECT_EQ(Load(drk, bytes), 0) << version << " repeated as " << repeated;
      EXPECT_EQ(drk.Version(), version) << repeated;
    }
  }
}

// The raw samples stay in the file and each measure's are read when it is decoded or asked
// for, so they must come back the same however often they are let go and asked for again.
TEST_F(DrkLoader, RawSamplesOfEveryMeasureComeFromTheFileAsOftenAsAskedFor) {
  for (const uint16_t version : {450, 600, 700}) {
    DrkFileBuilder file(version);
    std::vector<std::vector<int16_t>> raws;
    uint16_t x = 12345;
    for (const size_t n : {3001, 5000, 2048}) {
      Measure m;
      m.name = "m" + std::to_string(raws.size());
      m.sensorCode = 70;
      for (size_t k = 0; k < n; ++k) {
        x = static_cast<uint16_t>(x * 31421u + 6927u);
        m.raw.push_back(static_cast<int16_t>(x));
      }
      raws.push_back(m.raw);
      file.Add(m);
    }
    file.Add(Lap{500000, 1, 1});
    if (version >= 600) file.Run(1);
    RecordingDrk drk;
    ASSERT_EQ(Load(drk, file.Build()), 0) << version;
    for (int round = 0; round < 2; ++round) {
      for (int32_t i = 0; i < 3; ++i) {
        const int16_t* raw = drk.RawSamples(i);
        ASSERT_NE(raw, nullptr) << version << " " << i;
        ASSERT_EQ(drk.SampleCount(i), raws[static_cast<size_t>(i)].size());
        EXPECT_EQ(std::vector<int16_t>(raw, raw + drk.SampleCount(i)), raws[static_cast<size_t>(i)])
            << version << " measure " << i << " round " << round;
      }
      for (int32_t i = 0; i < 3; ++i) drk.ReleaseRawSamples(i);
    }
    // Measures the file does not hold have none; letting them go is no fault.
    EXPECT_EQ(drk.RawSamples(3), nullptr);
    drk.ReleaseRawSamples(3);
    drk.ReleaseRawSamples(-1);
  }
}

TEST_F(DrkLoader, FirmwareAndHardwareTexts) {
  struct Case {
    uint32_t word;
    const char* firmware;
  };
  const Case cases[] = {
      {0x01234561, "1.34.56G"}, {0x0010A0FF, "1.0a.0fF"}, {0x01203040, "1.03.04"}, {0x0030001A, "3.00.01A"}};
  for (const Case& c : cases) {
    RecordingDrk drk;
    EXPECT_EQ(Load(drk, SmallFile(450).Firmware(c.word).Hardware(0x41, 0x02, 0x1b).Build(), 0), 0);
    EXPECT_EQ(Narrow(drk.FirmwareText()), c.firmware) << std::hex << c.word;
    EXPECT_EQ(Narrow(drk.HardwareText()), "41.02.1b");
    EXPECT_TRUE(drk.HeaderLoaded());
    EXPECT_FALSE(drk.BodyLoaded());
  }
}

TEST_F(DrkLoader, TextsOfTheBlocks) {
  for (uint16_t version : {320, 450, 550, 700}) {
    RecordingDrk drk;
    EXPECT_EQ(
        Load(drk, SmallFile(version).Texts("Kart", "Lonato", "Zo\xE9").Championship("Cup", 21).Build(), 0),
        0);
    EXPECT_EQ(drk.VehicleText(), "Kart") << version;
    EXPECT_EQ(drk.TrackText(), "Lonato") << version;
    EXPECT_EQ(drk.RacerText(), "Zo\xC3\xA9") << version;
    EXPECT_EQ(SessionTypeName(drk.SessionTypeCode()), version >= 500 ? "Test " : "Generic testing");
    EXPECT_EQ(drk.ChampionshipText(), version >= 500 ? "Cup" : "");
  }
}

TEST_F(DrkLoader, EdgeCasesOfTheReaders) {
  {  // Version 320: laps 0, 0, 0 become 1, 2, 3 in run 1, version 451 in memory, no math.
    DrkFileBuilder file = SmallFile(320);
    file.Add(Lap{100, 0, 7}).Add(Lap{100, 0, 7});
    Bytes bytes = file.Build();
    test_bytes::PutAt<int16_t>(bytes, 150 + 360 + 98 + 16, 0);
    RecordingDrk drk;
    ASSERT_EQ(Load(drk, bytes), 0);
    EXPECT_EQ(drk.Version(), 451);
    EXPECT_EQ(drk.MeasureCount(), 1);
    ASSERT_EQ(drk.LapCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(drk::Load<int16_t>(drk.Lap(i), 16), i + 1);
      EXPECT_EQ(drk::Load<uint16_t>(drk.Lap(i), 83), 1);
    }
    EXPECT_EQ(drk.SampleCount(0), 4u);
  }
  {  // Version 450 with two stale math measures: dropped, their records skipped.
    DrkFileBuilder file = SmallFile(450);
    Measure math;
    math.math = true;
    math.currentMath = 0;
    math.name = "M1";
    file.Add(math);
    math.name = "M2";
    file.Add(math);
    RecordingDrk drk;
    int code = -1;
    const std::u16string path = Write("math.drk", file.Build());
    ASSERT_EQ(drk.ReadDrackFile(path, 0, 0, 0, code, nullptr, -1), 1);
    int dropped = 0;
    ASSERT_EQ(drk.ReadDrackFileVers400(path, dropped, false, code), 1);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(drk.MeasureCount(), 1);
    EXPECT_EQ(drk::Load<int16_t>(drk.Lap(0), 16), 1);
    EXPECT_TRUE(drk.Modified());
  }
  {  // Runs 1, 1, 3, 2 become 1, 1, 3, 4; the run table holds 1, 3, 4.
    DrkFileBuilder file(600);
    Measure m;
    m.raw = std::vector<int16_t>(40, 1);
    file.Add(m);
    for (uint16_t run : {1, 1, 3, 2}) file.Add(Lap{1000, 1, run});
    file.Run(1).Run(2).Run(3);
    RecordingDrk drk;
    ASSERT_EQ(Load(drk, file.Build()), 0);
    const uint16_t expected[] = {1, 1, 3, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(drk::Load<uint16_t>(drk.Lap(i), 83), expected[i]);
    ASSERT_EQ(drk.RunCount(), 3u);
    EXPECT_EQ(drk::Load<int16_t>(drk.Run(0), 0), 1);
    EXPECT_EQ(drk::Load<int16_t>(drk.Run(1), 0), 3);
    EXPECT_EQ(drk::Load<int16_t>(drk.Run(2), 0), 4);
    EXPECT_TRUE(drk.Modified());
    // Lap numbers go up within a run; start times follow the durations.
    EXPECT_EQ(drk::Load<int16_t>(drk.Lap(1), 16), 2);
    EXPECT_EQ(drk::Load<uint32_t>(drk.Lap(3), 0), 3000u);
  }
  {  // The sentinel lap time stands for the duration; blank names become "ch_<index>".
    DrkFileBuilder file(450);
    Measure blank;
    blank.name = "   ";
    blank.raw = {1, 2, 3};
    Measure padded = blank;
    padded.name = "  RPM ";
    file.Add(blank).Add(padded).Add(Lap{300, 1, 1, drk::kLapTimeSentinel});
    RecordingDrk drk;
    ASSERT_EQ(Load(drk, file.Build()), 0);
    EXPECT_EQ(drk::Load<uint32_t>(drk.Lap(0), 118), 300u);
    EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(0)), "ch_0");
    EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(1)), "RPM");
    EXPECT_EQ(drk::Load<int16_t>(drk.Measure(0), 68), 4);  // no sensor code
  }
  {  // A version-600 lap record with a wrong sum: every lap is read, then code 3.
    RecordingDrk drk;
    DrkFileBuilder file = SmallFile(600);
    file.Add(Lap{}).Add(Lap{}).BreakRecordSum('l', 1);
    EXPECT_EQ(Load(drk, file.Build()), 3);
    EXPECT_FALSE(drk.BodyLoaded());
  }
}

// Version 550 keeps the samples of measures 0 and 1 in 64 KiB pages behind the records:
// base = ((laps + 4 x measures) x 256 + 2047) rounded down to 65536, then measure 0 at
// base + 65536, measure 1 at base + 131072 and the tail from base + 196608. With 2 measures
// the records end at 2048 + 2 x 1024 + 256 x laps: 240 laps give 248 x 256 + 2047 = 65535
// (base 0), 241 laps 249 x 256 + 2047 = 65791 (base 65536).
TEST_F(DrkLoader, Version550SamplesStandInTheirPages) {
  struct Case {
    int16_t laps;
    size_t recordsEnd, measure0, measure1, tail;
  };
  const Case cases[] = {{240, 65536, 65536, 131072, 196608}, {241, 65792, 131072, 196608, 262144}};
  for (const Case& c : cases) {
    DrkFileBuilder file(550);
    Measure a;
    a.raw = {11, 12, 13};
    Measure b;
    b.raw = {21, 22};
    file.Add(a).Add(b);
    for (int16_t l = 0; l < c.laps; ++l) file.Add(Lap{1000, static_cast<int16_t>(l + 1), 1});
    Bytes bytes = file.Build();
    bytes.resize(c.recordsEnd);
    // Everything but the samples reads 0x7F7F, so a read from elsewhere shows.
    bytes.resize(c.measure0, 0x7F);
    for (int16_t v : a.raw) test_bytes::Put<int16_t>(bytes, v);
    bytes.resize(c.measure1, 0x7F);
    for (int16_t v : b.raw) test_bytes::Put<int16_t>(bytes, v);
    bytes.resize(c.tail + 100, 0x7F);
    test_bytes::PutAt<uint32_t>(bytes, 84, static_cast<uint32_t>(bytes.size()));
    RecordingDrk drk;
    ASSERT_EQ(Load(drk, bytes), 0) << c.laps;
    ASSERT_EQ(drk.LapCount(), c.laps);
    ASSERT_NE(drk.RawSamples(0), nullptr);
    ASSERT_NE(drk.RawSamples(1), nullptr);
    EXPECT_EQ(std::vector<int16_t>(drk.RawSamples(0), drk.RawSamples(0) + 3), a.raw) << c.laps;
    EXPECT_EQ(std::vector<int16_t>(drk.RawSamples(1), drk.RawSamples(1) + 2), b.raw) << c.laps;
    EXPECT_EQ(drk.TailSize(), 100u) << c.laps;
  }
}

TEST_F(DrkLoader, Version550MeasuresAreBoundedEachFromItsOwnPlace) {
  // Measure 0 runs on past where measure 1 starts, and measure 1 past the tail's place: each is
  // read whole from its own place. Taken together, their counts ask for more than the file holds,
  // which used to cut measure 1 to what measure 0 left of the file's length.
  DrkFileBuilder file(550);
  Measure a;
  Measure b;
  for (int k = 0; k < 70000; ++k) a.raw.push_back(static_cast<int16_t>(k % 1000));
  for (int k = 0; k < 35000; ++k) b.raw.push_back(static_cast<int16_t>(-1 - k % 1000));
  file.Add(a).Add(b).Add(Lap{1000, 1, 1});
  Bytes bytes = file.Build();
  bytes.resize(65536, 0x7F);
  for (int16_t v : a.raw) test_bytes::Put<int16_t>(bytes, v);
  for (size_t k = 0; k < b.raw.size(); ++k) test_bytes::PutAt<int16_t>(bytes, 131072 + 2 * k, b.raw[k]);
  bytes.resize(bytes.size() + 100, 0x7F);
  test_bytes::PutAt<uint32_t>(bytes, 84, static_cast<uint32_t>(bytes.size()));
  RecordingDrk drk;
  ASSERT_EQ(Load(drk, bytes), 0);
  ASSERT_EQ(drk.SampleCount(0), 70000u);
  ASSERT_EQ(drk.SampleCount(1), 35000u);
  std::vector<int16_t> first = a.raw;
  std::copy(b.raw.begin(), b.raw.end(), first.begin() + 32768);
  EXPECT_EQ(std::vector<int16_t>(drk.RawSamples(0), drk.RawSamples(0) + 70000), first);
  EXPECT_EQ(std::vector<int16_t>(drk.RawSamples(1), drk.RawSamples(1) + 35000), b.raw);
}

// Only measures 0 and 1 of a version-550 file have samples in it. The others keep the counts
// their records give, with samples of 0, however short the file; only a count far beyond what
// the file records is taken as damaged and cut to the recording's span.
TEST_F(DrkLoader, Version550MeasuresBehindTheFirstTwoKeepTheirCounts) {
  DrkFileBuilder file(550);
  Measure a;
  Measure b;
  Measure c;
  Measure damaged;
  a.raw.assign(30000, 7);
  b.raw.assign(30000, -7);
  c.rateCode = 8;           // 1000 Hz
  c.raw.assign(200000, 1);  // its count: the builder writes no samples of a third measure
  damaged.raw.assign(3, 1);
  file.Add(a).Add(b).Add(c).Add(damaged).Add(Lap{1000, 1, 1});
  Bytes bytes = file.Build();
  ASSERT_LT(bytes.size(), 2 * 200000);
  test_bytes::PutAt<uint32_t>(bytes, 2048 + 3 * 1024 + 72, 0x7FFFFFFF);
  RecordingDrk drk;
  ASSERT_EQ(Load(drk, bytes), 0);
  ASSERT_EQ(drk.MeasureCount(), 4);
  EXPECT_EQ(drk.SampleCount(0), 30000u);
  EXPECT_EQ(drk.SampleCount(1), 30000u);
  EXPECT_EQ(drk.SampleCount(2), 200000u);
  // Twice the middle span (3000 s at 10 Hz).
  EXPECT_EQ(drk.SampleCount(3), 60000u);
  EXPECT_EQ(std::vector<int16_t>(drk.RawSamples(1), drk.RawSamples(1) + 30000), b.raw);
  EXPECT_EQ(std::vector<int16_t>(drk.RawSamples(2), drk.RawSamples(2) + 200000),
            std::vector<int16_t>(200000, 0));
}

TEST_F(DrkLoader, Version500LapDurationsFromTheirSamples) {
  DrkFileBuilder file(500);
  Measure a;
  a.rateCode = 5;  // 100 Hz
  a.raw = std::vector<int16_t>(7000, 1);
  Measure b;
  b.rateCode = 2;  // 10 Hz
  b.raw = std::vector<int16_t>(700, 1);
  file.Family(4).Add(a).Add(b).Add(Lap{60000, 1, 1, 0, 6710});
  const Bytes bytes = file.Build();  // 70 s: long enough for the cut at the test's end not to apply
  RecordingDrk drk;
  int code = -1;
  ASSERT_EQ(drk.ReadDrackFile(Write("v500.drk", bytes), 1, 0, 0, code, nullptr, -1), 0);
  EXPECT_EQ(code, 1001);  // the file has no analysis data behind its laps
  EXPECT_EQ(drk::Load<uint32_t>(drk.Lap(0), 4), 61000u);
  EXPECT_EQ(drk.steps.back(), "version 500");
}

TEST_F(DrkLoader, LaterStepsAreCalledInTheirOrder) {
  RecordingDrk drk;
  ASSERT_EQ(Load(drk, SmallFile(700).DeviceCode(48).Build()), 0);
  const std::vector<std::string> tail(drk.steps.end() - 9, drk.steps.end());
  const std::vector<std::string> expected = {"best laps",  "runs",       "best laps",
                                             "lap table",  "built-in 1", "built-in 2",
                                             "built-in 3", "built-in 4", "trigger files"};
  EXPECT_EQ(tail, expected);
  RecordingDrk other;
  ASSERT_EQ(Load(other, SmallFile(600).DeviceCode(317).Build()), 0);
  EXPECT_EQ(other.steps[other.steps.size() - 2], "built-in 5");
  RecordingDrk header;
  ASSERT_EQ(Load(header, SmallFile(600).DeviceCode(317).Build(), 0), 0);
  EXPECT_TRUE(header.steps.empty() || header.steps.back() != "trigger files");
}

TEST_F(DrkLoader, DamagedHeadersGiveACodeAndBoundedMemory) {
  for (uint16_t version : {320, 450, 550, 600}) {
    const Bytes good = SmallFile(version).Build();
    const size_t blocks = version >= 600 ? 3 * 32 + 150 + 874 + 360 + 664 + 128 : version >= 500 ? 2048 : 510;
    for (size_t cut = 0; cut < blocks && cut < good.size(); ++cut) {
      const int code = Load(Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)), 1);
      EXPECT_NE(code, 0) << version << " cut at " << cut;
    }
  }
  // Counts and sizes far beyond a 1 KiB file.
  for (const HostileCount& c : kHostileCounts) {
    const Bytes bytes = WithHostileCount(c);
    RecordingDrk drk;
    const int code = Load(drk, bytes);
    EXPECT_TRUE(code == 0 || code == 1) << c.what << " " << code;
    EXPECT_LE(drk.FloatBlockSize() * 4 + drk.RawBlockSize() * 2, 4096u) << c.what;
  }
  DrkFileBuilder runs = SmallFile(600);
  Bytes manyRuns = runs.Build();
  test_bytes::PutAt<uint16_t>(manyRuns, 32 + 150 + 18, 65535);
  test_bytes::PutAt<uint32_t>(manyRuns, 4, ByteSum(manyRuns, 32, 32 + 150 + 874));
  EXPECT_EQ(Load(manyRuns), 1);
  // A sample count beyond the raw block is cut to the samples present.
  Bytes longer = SmallFile(450).Build();
  test_bytes::PutAt<uint32_t>(longer, 510 + 72, 1000000);
  RecordingDrk cut;
  EXPECT_EQ(Load(cut, longer), 0);
  EXPECT_EQ(cut.SampleCount(0), 4u);
}

TEST_F(DrkLoader, BackupIsMadeOnceAndNeverThroughALinkOrOverAFolder) {
  EXPECT_EQ(DrkBackupPath(u"/d/RUN.DRK"), u"/d/RUN.bak");
  EXPECT_EQ(DrkBackupPath(u"ab"), u"abbak");
  const Bytes bytes = SmallFile(450).Build();
  const std::u16string path = Write("RUN.DRK", bytes);
  RecordingDrk drk;
  int code = 0;
  ASSERT_EQ(drk.ReadDrackFile(path, 0, 0, 0, code, nullptr, -1), 1);
  EXPECT_EQ(fs::file_size(folder_.File("RUN.bak")), bytes.size());
  DrkFileBuilder::WriteBytes(folder_.File("RUN.bak"), Bytes{1});
  ASSERT_EQ(drk.ReadDrackFile(path, 0, 0, 0, code, nullptr, -1), 1);
  EXPECT_EQ(fs::file_size(folder_.File("RUN.bak")), 1u);

  // Another letter case is the same backup on the file system these files come from.
  const std::u16string upper = Write("UP.DRK", bytes);
  DrkFileBuilder::WriteBytes(folder_.File("UP.BAK"), Bytes{1});
  ASSERT_EQ(drk.ReadDrackFile(upper, 0, 0, 0, code, nullptr, -1), 1);
  EXPECT_FALSE(fs::exists(folder_.File("UP.bak")));

  // A link named like the backup is left alone, and so is its target.
  const std::u16string linked = Write("LINK.DRK", bytes);
  const std::string target = folder_.File("target");
  ASSERT_EQ(::symlink(target.c_str(), folder_.File("LINK.bak").c_str()), 0);
  ASSERT_EQ(drk.ReadDrackFile(linked, 0, 0, 0, code, nullptr, -1), 1);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(folder_.File("LINK.bak")));
  const std::u16string foldered = Write("DIR.DRK", bytes);
  fs::create_directory(folder_.File("DIR.bak"));
  ASSERT_EQ(drk.ReadDrackFile(foldered, 0, 0, 0, code, nullptr, -1), 1);
  EXPECT_TRUE(fs::is_directory(folder_.File("DIR.bak")));
  EXPECT_TRUE(fs::is_empty(folder_.File("DIR.bak")));
}

TEST_F(DrkLoader, UnitTextsAndTheReferenceSpeed) {
  EXPECT_EQ(drk::DrkByteSum(reinterpret_cast<const uint8_t*>("abc"), 3), 294u);
  EXPECT_EQ(drk::DrkByteSum(nullptr, 3), 0u);
  DrkFileBuilder file(600);
  Measure celsius;
  celsius.unit = "C";
  celsius.raw = {1, 2};
  Measure lambda = celsius;
  lambda.unit =
      "\xCE\xBB"
      "1";
  Measure speed = celsius;  // kind 3 by its sensor code, but not the preferred sensor
  speed.unit = "km/h";
  speed.sensorCode = 1;
  Measure preferred = speed;
  preferred.letterCode = 95;
  file.Add(celsius).Add(lambda).Add(speed).Add(preferred).Add(Lap{200}).Run(1);
  struct Case {
    uint8_t hardware;
    int16_t stored;
    int16_t chosen;
  };
  // Hardware "41" wants the speed sensor of letter code 95; other hardware keeps a kind-3 choice.
  const Case cases[] = {{0x41, 2, 3}, {0x41, -1, 3}, {0x41, 3, 3},
                        {0x40, 2, 2}, {0x40, 0, -1}, {0x40, 9, -1}};
  for (const Case& c : cases) {
    RecordingDrk drk;
    ASSERT_EQ(Load(drk, file.Hardware(c.hardware, 0, 0).ReferenceSpeed(c.stored).Build()), 0);
    EXPECT_EQ(drk.ReferenceSpeed(), c.chosen) << int(c.hardware) << " " << c.stored;
    EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(0) + 20),
                 "\xC2\xB0"
                 "C");
    EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(1) + 20), "lambda");
    EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(2) + 20), "km/h");
  }
}

TEST_F(DrkLoader, AFileOfFourGibibytesIsRefusedWithoutReadingIt) {
  const std::string path = folder_.File("huge.drk");
  const Bytes start = SmallFile(450).Build();
  DrkFileBuilder::WriteBytes(path, start);
  if (::truncate(path.c_str(), off_t{1} << 32) != 0) GTEST_SKIP() << "no sparse file of 4 GiB here";
  RecordingDrk drk;
  int code = -1;
  EXPECT_EQ(drk.ReadDrackFile(fs::path(path).u16string(), 0, 0, 0, code, nullptr, -1), 0);
  EXPECT_EQ(code, 1);
  fs::remove(path);
  fs::remove(folder_.File("huge.bak"));
}
