// ".drk" files built from the format, opened through the library as the desktop program opens
// them: measures, laps, texts and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gps/tests/support/fix_builder.h"
#include "parsers/drk/companions/tests/support/companion_builders.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/parser/tests/support/drk_open_fixture.h"

using namespace drk_open_test;
using drk_test::DrkFileBuilder;
using drk_test::Lap;
using drk_test::Measure;

namespace {

// A measure of the sensor type whose raw samples become raw / 10 (speed, 1) or raw (rpm, 77),
// then x scale + offset.
Measure Linear(const std::string& name, int16_t sensorCode, int16_t rateCode, std::vector<int16_t> raw,
               float scale = 1, float offset = 0) {
  Measure m;
  m.name = name;
  m.unit = "";
  m.sensorCode = sensorCode;
  m.filterFlags = 0x400;
  m.rateCode = rateCode;
  m.scale = scale;
  m.offset = offset;
  // The builder stores these numbers as they are, so expected values are worked out from them: raw
  // 15 of sensor 1 reads 1.5, and raw -4000 of sensor 77 with offset 8000 reads 4000.
  m.raw = std::move(raw);
  return m;
}

// The index is narrowed to 16 bits too, so n and the last value must both fit an int16_t. Ramp(50,
// 0, 15) ends at 735, which sensor 1 turns into 73.5.
std::vector<int16_t> Ramp(size_t n, int16_t from, int16_t step) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<int16_t>(from + step * static_cast<int16_t>(i)));
  return out;
}

// Rounds to the nearest whole number, so the amplitude must stay within an int16_t. With amplitude
// 4000 and period 20, sample 5 is 4000 and sample 15 is -4000.
std::vector<int16_t> Sine(size_t n, double amplitude, double periodSamples) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < n; ++i)
    out.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * i / periodSamples))));
  return out;
}

}  // namespace

// The two measures every version carries: a speed ramp at 10 Hz (0, 1.5, 3 ... km/h) and an
// engine speed swinging 8000 +- 4000 at 20 Hz (for the early versions, which store values, a
// second speed swinging 50 +- 40 km/h, kept in tenths).
struct VersionCase {
  uint16_t version;
  DrkFileBuilder file;
  // The values expected back from the library, not the raw ones handed to the builder;
  // secondValues likewise.
  std::vector<float> speed;
  std::string second;
  std::vector<float> secondValues;
  std::string speedUnits = "km/h";
  std::string secondUnits = "rpm";
};

// Builds the file and, beside it, the values its channels must read back as, so one test body
// serves both storage forms. Versions up to 320 take the samples from Measure::values, later ones
// from Measure::raw through scale and offset.
VersionCase MakeVersion(uint16_t version) {
  VersionCase c{version, DrkFileBuilder(version), {}, {}, {}};
  const bool early = version <= 320;
  // The rate codes of the early version lie one lower: code 1 there and code 2 later both have to
  // come out at 10 Hz, as code 2 and code 3 both do at 20 Hz for the second measure.
  Measure speed = Linear("Speed", 1, early ? 1 : 2, Ramp(50, 0, 15));
  speed.unit = "km/h";
  for (size_t k = 0; k < 50; ++k) c.speed.push_back(1.5f * static_cast<float>(k));
  Measure second;
  if (early) {
    // The early form needs the finished km/h values; the raw ramp set above describes the same
    // speeds in tenths.
    for (float v : c.speed) speed.values.push_back(v);
    second = Linear("Wheel Speed", 1, 2, {});
    second.unit = "km/h";
    c.secondUnits = "km/h";
    for (size_t k = 0; k < 100; ++k) {
      // At k = 1 this is 62.36; ten times that is 623.6, cut to 623, so 62.3 is what must come
      // back. Rounding instead of cutting would give 62.4 and fail the comparison.
      const float v = static_cast<float>(50 + 40 * std::sin(2 * M_PI * k / 20.0));
      second.values.push_back(v);
      // Stored as whole tenths, truncated.
      c.secondValues.push_back(static_cast<float>(static_cast<int32_t>(v * 10.0f)) / 10.0f);
    }
    c.second = "Wheel Speed";
  } else {
    // The raw sine is centred on zero, so a reader that dropped the offset would give negative
    // engine speeds instead of 4000 to 12000.
    second = Linear("RPM", 77, 3, Sine(100, 4000, 20), 1, 8000);
    for (int16_t r : second.raw) c.secondValues.push_back(r + 8000.0f);
    c.second = "RPM";
  }
  // 50 samples at 10 Hz and 100 at 20 Hz both last 5 s, which the two laps of 2500 ms fill
  // exactly.
  c.file.Add(speed).Add(second).Add(Lap{2500, 1, 1}).Add(Lap{2500, 2, 1});
  // A version 600 file without a run is refused, as LoaderFailuresAnswerTheirTexts checks.
  if (version >= 600) c.file.Run(1);
  return c;
}

// Every version of the table opens through a fresh load: names, periods and every sample.
class DrkVersions : public DrkOpenFile, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(DrkVersions, MeasuresBecomeChannelsWithEverySample) {
  VersionCase c = MakeVersion(GetParam());
  const std::string path = data_.File("v" + std::to_string(c.version) + ".drk");
  DrkFileBuilder::WriteBytes(path, c.file.Build());

  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const std::vector<ChannelSamples> channels = Channels(opened);
  // Exactly two, in the order they were added: the checks below take them by position.
  ASSERT_EQ(channels.size(), 2u);
  const ChannelSamples& speed = channels[0];
  EXPECT_EQ(speed.name, "Speed");
  EXPECT_EQ(speed.units, c.speedUnits);
  ASSERT_EQ(speed.values.size(), c.speed.size());
  for (size_t k = 0; k < c.speed.size(); ++k) {
    EXPECT_NEAR(speed.times[k], k * 0.1, 1e-9) << k;
    EXPECT_FLOAT_EQ(static_cast<float>(speed.values[k]), c.speed[k]) << k;
  }
  const ChannelSamples& second = channels[1];
  EXPECT_EQ(second.name, c.second);
  EXPECT_EQ(second.units, c.secondUnits);
  ASSERT_EQ(second.values.size(), c.secondValues.size());
  for (size_t k = 0; k < c.secondValues.size(); ++k) {
    EXPECT_NEAR(second.times[k], k * 0.05, 1e-9) << k;
    // An absolute tolerance, since the engine speed reaches 12000, where neighbouring floats
    // already lie about 0.001 apart.
    EXPECT_NEAR(second.values[k], c.secondValues[k], 1e-3) << k;
  }
  EXPECT_EQ(library_->LapsCount(opened), 2);
  EXPECT_EQ(SessionText(opened, "racer"), "Ann Example");
  EXPECT_EQ(SessionText(opened, "track"), "Lonato");
  EXPECT_EQ(library_->CloseFile(opened), opened);
  // Looked at after the close, so whatever the open put into the temp folder has to be gone by
  // then.
  EXPECT_TRUE(TempFolderEmpty());
}

// 320 is the one value here that takes the early branch of MakeVersion; 600 and 700 also get a
// run.
INSTANTIATE_TEST_SUITE_P(EveryVersionButFiveHundred, DrkVersions, ::testing::Values(320, 451, 550, 600, 700));

// Each file is spoiled in one respect and otherwise complete, so the exact text tells which check
// refused it. A change in the order of the loader's checks can show up here as a different text.
TEST_F(DrkOpenFile, LoaderFailuresAnswerTheirTexts) {
  Bytes badSignature = drk_test::SmallFile(450).Build();
  badSignature[0] = 'X';
  Bytes wrongLength = drk_test::SmallFile(450).Build();
  // One byte more than the length written in the file; the contents before it are untouched.
  wrongLength.push_back(0);
  DrkFileBuilder noLaps(450);
  noLaps.Add(Linear("Speed", 1, 2, Ramp(4, 0, 1)));
  DrkFileBuilder noMeasures(450);
  noMeasures.Add(Lap{400});
  DrkFileBuilder noRuns(600);
  noRuns.Add(Linear("Speed", 1, 2, Ramp(4, 0, 1))).Add(Lap{400});
  DrkFileBuilder noData(600);
  // Has a lap, a run and a measure, so it passes the three checks before this one; the measure
  // just holds no samples.
  noData.Add(Lap{400}).Run(1).Add(Linear("Empty", 1, 2, {}));
  Bytes unknownVersion = drk_test::SmallFile(450).Build();
  // The version is a little-endian 16-bit number at offset 2: 0x2B + 0x02 * 256 = 43 + 512 = 555.
  unknownVersion[2] = 0x2B;  // 555
  unknownVersion[3] = 0x02;
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;
  };
  // The word "test" in the last four texts is part of the message and not the file's name: those
  // files are called fail5.drk to fail8.drk.
  const Case cases[] = {
      {"empty file", {}, "File has an unknown version."},
      {"unknown version", unknownVersion, "File has an unknown version."},
      {"checksum", drk_test::SmallFile(600).BreakGroupSum(2).Build(),
       "Checksum error while reading the drk file. Impossible to open it."},
      {"signature", badSignature, "File has an unknown signature."},
      {"stored length", wrongLength, "File has a wrong length stored."},
      {"no laps", noLaps.Build(), "It's impossible to open test as it doesn't include any lap."},
      {"no measures", noMeasures.Build(), "It's impossible to open test as it doesn't include any measure."},
      {"no runs", noRuns.Build(), "It's impossible to open test as it doesn't include any run."},
      {"no data", noData.Build(), "It's impossible to open test as it doesn't include any data."},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A name of its own for each case, so nothing an earlier open left beside its file can affect
    // the next one.
    const std::string path = data_.File("fail" + std::to_string(index++) + ".drk");
    DrkFileBuilder::WriteBytes(path, c.bytes);
    EXPECT_EQ(library_->OpenFile(path), 0) << c.what;
    EXPECT_EQ(library_->LastOpenError(), c.error) << c.what;
  }
  EXPECT_TRUE(TempFolderEmpty());
}

namespace {

// A file with a speed ramp and one measure that the logger took from its GPS (marker -3).
Bytes FileWithGpsMeasure() {
  // The plain speed is added before the GPS one, and the tests below compare the channel names in
  // that order. Both measures last 3 s, 30 samples at 10 Hz, like the lap.
  DrkFileBuilder file(600);
  Measure gps = Linear("GPS Speed", 1, 2, Ramp(30, 0, 200));
  gps.gpsMark = -3;
  file.Add(Linear("Speed", 1, 2, Ramp(30, 0, 10))).Add(gps).Add(Lap{3000}).Run(1);
  return file.Build();
}

// count fixes at 10 Hz driving north at 20 m/s from 45 N 9 E.
std::vector<GpsFixRecord> FixesNorth(size_t count, uint8_t type = 3) {
  // Position and velocity tell the same story, so a speed taken from either is 20 m/s. The logger
  // time and the time of week advance together by 100 ms a fix, 300000 ms apart.
  std::vector<GpsFixRecord> fixes;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t t = static_cast<uint32_t>(100 * k);
    // A degree of latitude is about 111132 m. At k = 10, t is 1000 ms, the distance 20 m and the
    // latitude 45.00018; the last of 30 fixes lies 58 m north, at 45.00052.
    const double latitude = 45.0 + 20.0 * t / 1000.0 / 111132.0;
    fixes.push_back(FixBuilder()
                        .Type(type)
                        .Logger(t)
                        .Tow(300000 + t)
                        .Week(2300)
                        .At(latitude, 9.0, 200)
                        .MovingEnu(latitude, 9.0, 0, 20, 0));
  }
  return fixes;
}

// Keeps order and repeats, so comparing with a list also catches a channel that is doubled, extra
// or out of place.
std::vector<std::string> Names(const std::vector<ChannelSamples>& channels) {
  std::vector<std::string> names;
  for (const ChannelSamples& c : channels) names.push_back(c.name);
  return names;
}

}  // namespace

TEST_F(DrkOpenFile, RrkFixesBecomeTheGpsChannelsInsteadOfTheGpsMeasures) {
  DrkFileBuilder::WriteBytes(data_.File("a.drk"), FileWithGpsMeasure());
  companion_test::RrkBuilder rrk;
  rrk.Section(FixesNorth(30));
  companion_test::WriteFile(data_.File("a.rrk"), rrk.bytes());

  const int opened = library_->OpenFile(data_.File("a.drk"));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  // The measure marked as GPS is gone from the plain channels, because the fixes beside the file
  // now supply the speed.
  EXPECT_EQ(Names(Channels(opened)), std::vector<std::string>{"Speed"});
  const std::vector<ChannelSamples> raw = Channels(opened, "GPS_raw_");
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(raw.empty());
  // The first fix only starts the GPS source's clock.
  for (const ChannelSamples& c : raw) EXPECT_EQ(c.values.size(), 29u) << c.name;
  const std::vector<ChannelSamples> gps = Channels(opened, "GPS_");
  const ChannelSamples* latitude = Find(gps, "GPS Latitude");
  const ChannelSamples* speed = Find(gps, "GPS Speed");
  ASSERT_NE(latitude, nullptr);
  ASSERT_NE(speed, nullptr);
  ASSERT_FALSE(latitude->values.empty());
  // The middle sample keeps clear of both ends of the grid. Even the last fix, at 45.00052, lies
  // below the upper bound of 45.001.
  const size_t middle = latitude->values.size() / 2;
  EXPECT_GT(latitude->values[middle], 45.0);
  EXPECT_LT(latitude->values[middle], 45.001);
  ASSERT_FALSE(speed->values.empty());
  EXPECT_EQ(speed->units, "m/s");
  EXPECT_NEAR(speed->values[speed->values.size() / 2], 20.0, 0.1);
  EXPECT_EQ(library_->CloseFile(opened), opened);
  EXPECT_TRUE(TempFolderEmpty());
}

// A ".rrk" that is present but useless still keeps the ".gpk" out: the ".gpk" here has five
// points, as many as give a channel in GpkAloneGivesTheGpkSpeedChannel, yet no "GPS Speed - GPK"
// may appear.
TEST_F(DrkOpenFile, RrkThatGivesNoFixesLeavesTheGpsMeasuresAndIgnoresTheGpk) {
  companion_test::RrkBuilder two;
  two.Section(FixesNorth(2));
  companion_test::RrkBuilder invalid;
  // Ten fixes are well above the minimum of 3, so it is their type 0 that rules them out and not
  // their number.
  invalid.Section(FixesNorth(10, 0));
  companion_test::GpkBuilder gpk(4400000.0, 700000.0, 4550000.0);
  for (int k = 0; k < 5; ++k) gpk.Point({1.0 * k, 0, 0, 100 * k, 3, 4, 0});
  struct Case {
    const char* what;
    companion_test::Bytes rrk;
  };
  const Case cases[] = {
      {"unreadable", companion_test::Bytes(40, 0x11)},
      {"fewer than 3 fixes", two.bytes()},
      {"only invalid fixes", invalid.bytes()},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string stem = data_.File("b" + std::to_string(index++));
    DrkFileBuilder::WriteBytes(stem + ".drk", FileWithGpsMeasure());
    companion_test::WriteFile(stem + ".rrk", c.rrk);
    companion_test::WriteFile(stem + ".gpk", gpk.Build());
    const int opened = library_->OpenFile(stem + ".drk");
    ASSERT_GT(opened, 0) << c.what << ": " << library_->LastOpenError();
    EXPECT_EQ(Names(Channels(opened)), (std::vector<std::string>{"Speed", "GPS Speed"})) << c.what;
    // Raw GPS channels may be listed or missing here; those that are listed must hold no samples.
    for (const ChannelSamples& raw : Channels(opened, "GPS_raw_")) EXPECT_TRUE(raw.values.empty()) << c.what;
    EXPECT_EQ(library_->CloseFile(opened), opened);
  }
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DrkOpenFile, GpkAloneGivesTheGpkSpeedChannel) {
  DrkFileBuilder::WriteBytes(data_.File("c.drk"), FileWithGpsMeasure());
  companion_test::GpkBuilder gpk(4400000.0, 700000.0, 4550000.0);
  // The last step is 150 ms instead of 100, so a channel laid on an even grid would fail: the
  // stored times themselves have to come back.
  const int32_t times[] = {0, 100, 200, 300, 450};
  for (size_t k = 0; k < 5; ++k) gpk.Point({1.0 * k, 0, 0, times[k], 3.0 * k, 4.0 * k, 0});
  companion_test::WriteFile(data_.File("C.GPK"), gpk.Build());  // found whatever its letter case

  const int opened = library_->OpenFile(data_.File("c.drk"));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const std::vector<ChannelSamples> channels = Channels(opened);
  // Unlike the ".rrk", the ".gpk" replaces nothing: the GPS measure stays and the new channel
  // comes last.
  EXPECT_EQ(Names(channels), (std::vector<std::string>{"Speed", "GPS Speed", "GPS Speed - GPK"}));
  const ChannelSamples* speed = Find(channels, "GPS Speed - GPK");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->units, "km/h");
  ASSERT_EQ(speed->values.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(speed->times[k], times[k] / 1000.0) << k;
    // The length of the vector (3k, 4k, 0) is 5k.
    EXPECT_FLOAT_EQ(static_cast<float>(speed->values[k]), 5.0f * k) << k;
  }
  EXPECT_EQ(library_->CloseFile(opened), opened);
  EXPECT_TRUE(TempFolderEmpty());
}

// Two points are too few for a channel, but they do no harm to the open or to the measures.
TEST_F(DrkOpenFile, GpkWithTooFewPointsGivesNoGpkChannel) {
  DrkFileBuilder::WriteBytes(data_.File("d.drk"), FileWithGpsMeasure());
  companion_test::GpkBuilder gpk(4400000.0, 700000.0, 4550000.0);
  gpk.Point({1, 0, 0, 0, 1, 0, 0}).Point({2, 0, 0, 100, 1, 0, 0});
  companion_test::WriteFile(data_.File("d.gpk"), gpk.Build());
  const int opened = library_->OpenFile(data_.File("d.drk"));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  EXPECT_EQ(Names(Channels(opened)), (std::vector<std::string>{"Speed", "GPS Speed"}));
  EXPECT_EQ(library_->CloseFile(opened), opened);
}

TEST_F(DrkOpenFile, DefaultPredictionProfileIsWrittenOnceAndAnEditedOneKept) {
  const std::string path = data_.File("runs.drk");
  DrkFileBuilder::WriteBytes(path, drk_test::SmallFile(600).Build());
  const std::string profile = HostRoot() + "user/et_prediction/Default.etp";
  int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  library_->CloseFile(opened);
  ASSERT_TRUE(std::filesystem::exists(profile));
  // Read in binary, so the "\r\n" line ends reach the count below unchanged on each platform.
  std::ifstream in(profile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 213u);
  // With a start position of 0, rfind can match at the very beginning alone, so this asks whether
  // the text starts with that first row.
  EXPECT_EQ(text.rfind("0\t58.750\t23.604\t", 0), 0u);

  // The stream is a temporary and closes at the end of the statement, so the new text is on disk
  // before the library comes back.
  std::ofstream(profile, std::ios::binary | std::ios::trunc) << "edited\r\n";
  // A fresh library has no memory of having written the profile, so keeping the edited one has to
  // rest on the file found on disk.
  Reload();
  opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  library_->CloseFile(opened);
  std::ifstream again(profile, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), "edited\r\n");
}

// The counterpart of the test above: the same steps with a version 451 file, which has no runs,
// leave the profile folder without a default.
TEST_F(DrkOpenFile, VersionsWithoutRunsWriteNoPredictionProfile) {
  const std::string path = data_.File("old.drk");
  DrkFileBuilder::WriteBytes(path, drk_test::SmallFile(451).Build());
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  library_->CloseFile(opened);
  EXPECT_FALSE(std::filesystem::exists(HostRoot() + "user/et_prediction/Default.etp"));
}

TEST_F(DrkOpenFile, NamesAndUnitsComeOutAsUtf8) {
  DrkFileBuilder file(600);
  // The lone byte E9 followed by "r" is not valid UTF-8, so the text is read as Windows-1252,
  // where E9 is an e with an acute accent.
  Measure windows = Linear("Temp\xE9rature", 1, 2, {10, 20});  // Windows-1252
  // Split in two because a hex escape takes all the hex digits that follow it: in one literal the
  // "C" would become part of the escape.
  windows.unit =
      "\xB0"
      "C";
  // The name is valid UTF-8 already and must not be converted twice, while the unit's lone B5 is
  // not valid and is converted. The choice is thus made for each text, not once for a file or a
  // measure.
  Measure utf8 = Linear("Pression \xC3\xA9", 1, 2, {10, 20});
  utf8.unit = "\xB5s";
  // Texts of the library's own that hold a degree sign.
  Measure turn = Linear("Yaw", 42, 2, {10, 20});
  // Sensor 42 comes out in degrees per second whatever this field says, so the "x" must not show
  // up in the channel.
  turn.unit = "x";
  Measure water = Linear("Water", 1, 2, {10, 20});
  water.unit = "C";
  file.Add(windows).Add(utf8).Add(turn).Add(water).Add(Lap{200}).Run(1);
  const std::string path = data_.File("names.drk");
  DrkFileBuilder::WriteBytes(path, file.Build());
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const std::vector<ChannelSamples> channels = Channels(opened);
  ASSERT_EQ(channels.size(), 4u);
  EXPECT_EQ(channels[0].name, "Temp\xC3\xA9rature");
  EXPECT_EQ(channels[0].units,
            "\xC2\xB0"
            "C");
  EXPECT_EQ(channels[1].name, "Pression \xC3\xA9");
  EXPECT_EQ(channels[1].units, "\xC2\xB5s");
  EXPECT_EQ(channels[2].units, "\xC2\xB0/sec");
  EXPECT_EQ(channels[3].units,
            "\xC2\xB0"
            "C");
  EXPECT_EQ(library_->CloseFile(opened), opened);
}

TEST_F(DrkOpenFile, MeasuresFollowTheUserUnitsOfTheProfile) {
  // Speed (sensor 1, raw / 10 km/h) and a temperature (sensor 45, 0.12 raw - 273.15 degrees C),
  // both with coded unit fields, so their texts name the user's units.
  DrkFileBuilder file(600);
  // Raw 1000 and 500 are 100 and 50 km/h.
  Measure speed = Linear("Speed", 1, 2, {1000, 500});
  speed.unit = "\t02011";
  Measure temperature = Linear("Water Temp", 45, 2, {2500, 2500});
  temperature.unit = "\t01001";
  file.Add(speed).Add(temperature).Add(Lap{200}).Run(1);
  const std::string path = data_.File("units.drk");
  DrkFileBuilder::WriteBytes(path, file.Build());

  int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  std::vector<ChannelSamples> channels = Channels(opened);
  // The samples are held in vectors of the test's own, so the file can be closed before they are
  // checked.
  library_->CloseFile(opened);
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].units, "km/h");
  EXPECT_FLOAT_EQ(static_cast<float>(channels[0].values[0]), 100.0f);
  EXPECT_EQ(channels[1].units, "C");
  // 0.12 * 2500 is 300, so the channel reads 26.85 degrees.
  EXPECT_FLOAT_EQ(static_cast<float>(channels[1].values[0]), -273.15f + 0.12f * 2500.0f);

  // The same file after the profile was switched to mph and Fahrenheit: the library
  // writes its profile back when it is released, so the edit comes after that.
  library_.reset();
  const std::string profile = HostRoot() + "user/profiles/units.xml";
  std::ifstream in(profile, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // Shows that the release wrote the profile and that there is something to replace; otherwise the
  // loops below would do nothing and the failure would surface later as a wrong unit.
  ASSERT_NE(text.find("Unit=\"km/h\""), std::string::npos);
  // Each search starts from the beginning again. The loop ends because the new text never contains
  // the old one; 11 and 8 are the lengths of the two searched texts and must change with them.
  for (size_t at; (at = text.find("Unit=\"km/h\"")) != std::string::npos;)
    text.replace(at, 11, "Unit=\"mph\"");
  for (size_t at; (at = text.find("Unit=\"C\"")) != std::string::npos;) text.replace(at, 8, "Unit=\"F\"");
  std::ofstream(profile, std::ios::binary | std::ios::trunc) << text;
  Reload();
  opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  channels = Channels(opened);
  library_->CloseFile(opened);
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].units, "mph");
  // 100 km/h is about 62.14 mph. The factor is formed as a single-precision reciprocal, and the
  // comparison leaves room for the last few bits.
  EXPECT_FLOAT_EQ(static_cast<float>(channels[0].values[0]), 100.0f * (1.0f / 1.609344f));
  EXPECT_FLOAT_EQ(static_cast<float>(channels[0].values[1]), 50.0f * (1.0f / 1.609344f));
  // The units manager takes only the distance and speed systems from the profile when it is
  // made; the temperature system changes only when a unit is set, which an import never does.
  // Label and values stay in agreement.
  EXPECT_EQ(channels[1].units, "C");
  EXPECT_FLOAT_EQ(static_cast<float>(channels[1].values[0]), -273.15f + 0.12f * 2500.0f);
  EXPECT_TRUE(TempFolderEmpty());
}

// The formula names the other two measures by their channel names, so renaming one of them here
// means changing the formula too.
TEST_F(DrkOpenFile, StoredFormulaOfADevice48FileIsEvaluated) {
  DrkFileBuilder file(600);
  std::vector<int16_t> engine;
  std::vector<int16_t> speed;
  for (int k = 0; k < 40; ++k) {
    engine.push_back(static_cast<int16_t>(2000 + 10 * k));
    speed.push_back(static_cast<int16_t>(100 + 5 * k));
  }
  Measure ratio;
  ratio.name = "Ratio";
  ratio.unit = "%";
  ratio.math = true;
  ratio.rateCode = 2;
  ratio.formula = "(1 - ((Engine - Speed) / Engine)) * 100";
  // A math measure brings no raw samples, so its length is given on its own: 40 values at 10 Hz,
  // as many as its inputs have.
  ratio.mathSamples = 40;
  // Both inputs use sensor 77, which leaves raw values as they are. The formula therefore sees
  // exactly the numbers in the two vectors; sensor 1 would divide the speed by ten.
  file.Add(Linear("Engine", 77, 2, engine)).Add(Linear("Speed", 77, 2, speed)).Add(ratio);
  file.Add(Lap{4000}).Run(1).DeviceCode(48);
  const std::string path = data_.File("formula.drk");
  DrkFileBuilder::WriteBytes(path, file.Build());

  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const std::vector<ChannelSamples> channels = Channels(opened);
  const ChannelSamples* math = Find(channels, "Ratio");
  ASSERT_NE(math, nullptr);
  // The channel may run on past its inputs; just the 40 values that have recorded inputs are
  // compared.
  ASSERT_GE(math->values.size(), 40u);
  for (size_t k = 0; k < 40; ++k) {
    // In single precision and in the formula's order, as the interpreter computes it.
    const float e = engine[k];
    const float s = speed[k];
    // At k = 0 this is (1 - 1900 / 2000) * 100 = 5, the speed as a percentage of the engine value.
    const float expected = (1.0f - ((e - s) / e)) * 100.0f;
    EXPECT_NEAR(math->times[k], k * 0.1, 1e-9) << k;
    EXPECT_NEAR(math->values[k], expected, 1e-3) << k;
  }
  EXPECT_EQ(library_->CloseFile(opened), opened);
}

// The three failing files stop the open at different contents, random-looking, none at all and
// half a sound file, and still each must have its copy.
TEST_F(DrkOpenFile, TheBackupCopyIsMadeWhetherTheOpenSucceedsOrFails) {
  const Bytes good = drk_test::SmallFile(600).Build();
  struct Case {
    std::string name;
    Bytes bytes;
    bool opens;
  };
  const Case cases[] = {
      {"good", good, true},
      {"garbage", Bytes(300, 0x5A), false},
      {"empty", {}, false},
      {"cut", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), false}};
  for (const Case& c : cases) {
    DrkFileBuilder::WriteBytes(data_.File(c.name + ".drk"), c.bytes);
    const int opened = library_->OpenFile(data_.File(c.name + ".drk"));
    EXPECT_EQ(opened > 0, c.opens) << c.name << ": " << library_->LastOpenError();
    if (opened > 0) library_->CloseFile(opened);
    // Both names must exist afterwards: the backup is a copy, and the recording itself must not be
    // moved away.
    EXPECT_TRUE(std::filesystem::exists(data_.File(c.name + ".bak"))) << c.name;
    EXPECT_TRUE(std::filesystem::exists(data_.File(c.name + ".drk"))) << c.name;
  }
  // A copy that was there before the open is never overwritten.
  DrkFileBuilder::WriteBytes(data_.File("kept.drk"), Bytes(300, 0x5A));
  // Closed at the end of the statement, so the earlier copy is complete before the open meets it.
  std::ofstream(data_.File("kept.bak"), std::ios::binary) << "earlier";
  EXPECT_EQ(library_->OpenFile(data_.File("kept.drk")), 0);
  std::ifstream kept(data_.File("kept.bak"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "earlier");
}

TEST_F(DrkOpenFile, LinksInTheProgramFolderAreNeverWrittenThrough) {
  // A second temp folder, empty at the start, which serves as the target of the links.
  ScopedTempFolder outside;
  const std::string folder = HostRoot() + "user/et_prediction/";
  std::filesystem::create_directories(folder);
  // The target does not exist yet. Asking whether the profile exists follows the link and answers
  // no, and a plain write would then create the file in the outside folder, which the check for an
  // empty folder would show.
  std::filesystem::create_symlink(outside.File("Default.etp"), folder + "Default.etp");
  std::filesystem::create_symlink(outside.File("options.txt"), HostRoot() + "options-converter.txt");
  const std::string path = data_.File("runs.drk");
  // A version 600 file, since that is one whose open writes the default profile.
  DrkFileBuilder::WriteBytes(path, drk_test::SmallFile(600).Build());
  const int opened = library_->OpenFile(path);
  // The links may cost the profile, but not the open.
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  library_->CloseFile(opened);
  EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
  // is_symlink looks at the link and not at its target, so this also fails if the library had
  // replaced the link with a file of its own.
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "Default.etp"));
  EXPECT_TRUE(std::filesystem::is_symlink(HostRoot() + "options-converter.txt"));
}
