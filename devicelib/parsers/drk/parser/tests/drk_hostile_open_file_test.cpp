// Damaged ".drk" files and damaged companions opened through the library as the desktop program
// opens them: every open ends with an answer, and what can be read is.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "gps/tests/support/fix_builder.h"
#include "parsers/drk/companions/tests/support/companion_builders.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/loader/tests/support/drk_sums.h"
#include "parsers/drk/parser/tests/support/drk_open_fixture.h"

using namespace drk_open_test;
using drk_test::DrkFileBuilder;

namespace {

size_t BlocksOf(uint16_t version) {
  return version >= 600 ? 3 * 32 + 150 + 874 + 360 + 664 + 128 : version >= 500 ? 2048 : 510;
}

std::vector<GpsFixRecord> Fixes(size_t count) {
  std::vector<GpsFixRecord> fixes;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t t = static_cast<uint32_t>(100 * k);
    fixes.push_back(FixBuilder().Logger(t).Tow(300000 + t).Week(2300).At(45.0 + k * 1e-5, 9.0, 200));
  }
  return fixes;
}

// Four 10 Hz measures of 80 samples, one lap of 8 s and one run: 11.6 KB.
Bytes EightSeconds() {
  DrkFileBuilder file(600);
  for (const char* name : {"Speed", "RPM", "Throttle", "Water Temp"}) {
    drk_test::Measure m;
    m.name = name;
    m.sensorCode = 70;
    m.unit = "";
    for (int k = 0; k < 80; ++k) m.raw.push_back(static_cast<int16_t>(100 + k));
    file.Add(m);
  }
  file.Add(drk_test::Lap{8000, 1, 1, 0, 80}).Run(1);
  return file.Build();
}

constexpr size_t kHeaderAt = 32;
constexpr size_t kFirstMeasureAt = 3 * 32 + 150 + 874 + 360 + 664 + 128 + 32;
constexpr size_t kFirstLapAt = kFirstMeasureAt + 4 * (668 + 356 + 32);

}  // namespace

TEST_F(DrkOpenFile, ClaimsFarBeyondTheDataGiveWorkOfTheDataSize) {
  // Each claim reaches the reader: the sums are made to match it.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int width;
    bool bigFloatBlock = false;  // and a float block claimed at 470 MiB
  };
  const Case cases[] = {
      {"sound", 0, 0, 0},
      {"lap 0 lasting 0xFFFFFFFF ms", kFirstLapAt + 4, 0xFFFFFFFF, 4},
      {"measure 0 of rate code 0 (1 Hz)", kFirstMeasureAt + 70, 0, 2},
      {"measure 0 of 2^31 samples", kFirstMeasureAt + 72, 0x80000000u, 4},
      {"measure 0 of 0xFFFFFFFF samples", kFirstMeasureAt + 72, 0xFFFFFFFFu, 4},
      {"no recorded measure", kHeaderAt + 100, 0, 2, true},
      {"no measure", kHeaderAt + 96, 0, 2, true},
  };
  companion_test::RrkBuilder rrk;
  rrk.Section(Fixes(80));
  int index = 0;
  for (const Case& c : cases) {
    Bytes bytes = EightSeconds();
    if (c.width == 2) drk_test::PutAt<uint16_t>(bytes, c.at, static_cast<uint16_t>(c.value));
    if (c.width == 4) drk_test::PutAt<uint32_t>(bytes, c.at, c.value);
    if (c.bigFloatBlock) drk_test::PutAt<uint32_t>(bytes, kHeaderAt + 92, 470u << 20);
    drk_test::RefreshDrkSums(bytes.data(), bytes.size());
    const std::string stem = data_.File("claim" + std::to_string(index++));
    DrkFileBuilder::WriteBytes(stem + ".drk", bytes);
    companion_test::WriteFile(stem + ".rrk", rrk.bytes());
    const int opened = library_->OpenFile(stem + ".drk");
    if (opened <= 0) {
      EXPECT_FALSE(library_->LastOpenError().empty()) << c.what;
      continue;
    }
    // No more samples than the file holds: 4 x 80 stored, 80 fixes.
    for (const ChannelSamples& channel : Channels(opened)) EXPECT_LE(channel.values.size(), 320u) << c.what;
    const std::vector<ChannelSamples> gps = Channels(opened, "GPS_");
    const ChannelSamples* speed = Find(gps, "GPS Speed");
    ASSERT_NE(speed, nullptr) << c.what;
    if (c.bigFloatBlock) {
      EXPECT_LE(speed->values.size(), 160u) << c.what;
    } else if (c.width == 0) {
      // The window of whole seconds past the last sample, at 10 Hz, as ever.
      EXPECT_EQ(speed->values.size(), 90u);
    } else {
      // Past the 7.9 s of fixes the grid holds the last values for four hours at most.
      EXPECT_GE(speed->values.size(), 80u) << c.what;
      EXPECT_LE(speed->values.size(), 80u + 4 * 3600 * 10) << c.what;
    }
    for (const ChannelSamples& channel : Channels(opened, "GPS_raw_"))
      EXPECT_LE(channel.values.size(), 80u) << c.what;
    EXPECT_EQ(library_->CloseFile(opened), opened) << c.what;
  }
  EXPECT_TRUE(TempFolderEmpty());
}

namespace {

// A 50 s recording: rpm at 1000 Hz, throttle at 100 Hz, speed at 10 Hz; math measures at 1000
// and 100 Hz over them, and the built-in math channels of device 48.
Bytes FiftySecondsWithMath() {
  DrkFileBuilder file(600);
  const struct {
    const char* name;
    int16_t sensorCode, rateCode;
    int samples;
  } measures[] = {{"RPM", 77, 8, 50000}, {"Throttle", 70, 5, 5000}, {"Speed", 1, 2, 500}};
  for (const auto& r : measures) {
    drk_test::Measure m;
    m.name = r.name;
    m.unit = "";
    m.sensorCode = r.sensorCode;
    m.rateCode = r.rateCode;
    m.filterFlags = 0x400;
    for (int k = 0; k < r.samples; ++k) m.raw.push_back(static_cast<int16_t>(1000 + k % 300));
    file.Add(m);
  }
  file.Add(drk_test::FormulaMeasure("Power", "RPM * Throttle / 1000", 8))
      .Add(drk_test::FormulaMeasure("Opening", "integ(Throttle)", 5))
      .Add(drk_test::Lap{50000, 1, 1, 0, 50000})
      .Run(1)
      .DeviceCode(48);
  return file.Build();
}

}  // namespace

TEST_F(DrkOpenFile, MathChannelsFollowTheLongestMeasureButNoHourLongClaim) {
  struct Case {
    const char* what;
    int measure;  // whose rate code reads 0 (1 Hz); -1: none
    size_t power, opening;
  };
  const Case cases[] = {
      {"sound", -1, 50000, 5000},
      // 5000 s of throttle, far beyond the other measures and their samples, and over an hour: a
      // claim the math does not follow.
      {"throttle at 1 Hz", 1, 50000, 5000},
      // 500 s of speed: the math measures take the longest recording.
      {"speed at 1 Hz", 2, 500000, 50000},
  };
  std::vector<double> soundPower;
  int index = 0;
  for (const Case& c : cases) {
    Bytes bytes = FiftySecondsWithMath();
    if (c.measure >= 0)
      drk_test::PutAt<int16_t>(bytes,
                               kFirstMeasureAt + static_cast<size_t>(c.measure) * (32 + 668 + 356) + 70, 0);
    drk_test::RefreshDrkSums(bytes.data(), bytes.size());
    const std::string path = data_.File("stretched" + std::to_string(index++) + ".drk");
    DrkFileBuilder::WriteBytes(path, bytes);
    const int opened = library_->OpenFile(path);
    ASSERT_GT(opened, 0) << c.what << ": " << library_->LastOpenError();
    const std::vector<ChannelSamples> channels = Channels(opened);
    const ChannelSamples* power = Find(channels, "Power");
    const ChannelSamples* opening = Find(channels, "Opening");
    ASSERT_NE(power, nullptr) << c.what;
    ASSERT_NE(opening, nullptr) << c.what;
    EXPECT_EQ(power->values.size(), c.power) << c.what;
    EXPECT_EQ(opening->values.size(), c.opening) << c.what;
    if (c.measure < 0) soundPower = power->values;
    if (c.measure == 1) {
      for (const ChannelSamples& channel : channels) EXPECT_LE(channel.values.size(), 50000u) << c.what;
    } else if (c.measure == 2) {
      // Its inputs untouched, the math channel reads as in the sound file.
      ASSERT_GE(power->values.size(), soundPower.size());
      EXPECT_EQ(std::vector<double>(power->values.begin(), power->values.begin() + 50000), soundPower);
    }
    EXPECT_EQ(library_->CloseFile(opened), opened) << c.what;
  }
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DrkOpenFile, MathChannelsFollowAnHoursLongMeasureBesideShorterOnes) {
  // Sound recordings whose sensors stopped apart, one lap over all of it: not claims beyond them.
  struct Recorded {
    const char* name;
    int16_t rateCode;
    int samples;
  };
  struct Case {
    const char* what;
    std::vector<Recorded> measures;
    int16_t mathRate;
    uint32_t lapMs;
    size_t mathSamples;
  };
  const Case cases[] = {
      // 80 minutes of rpm and 30 of throttle at 10 Hz; the math measure at 100 Hz.
      {"most of the samples", {{"RPM", 2, 48000}, {"Throttle", 2, 18000}}, 5, 4800000, 480000},
      // Three measures of 30 minutes at 100 Hz and 75 minutes of a 1 Hz one; math at 1 Hz.
      {"a slow one",
       {{"RPM", 5, 180000}, {"Throttle", 5, 180000}, {"Brake", 5, 180000}, {"RPM", 0, 4500}},
       0,
       4500000,
       4500},
      // Three measures of 10 minutes at 100 Hz and two hours of a 1 Hz one, which the lap
      // covers; math at 100 Hz.
      {"a slow one the laps cover",
       {{"RPM", 5, 60000}, {"Throttle", 5, 60000}, {"Brake", 5, 60000}, {"Water Temp", 0, 7300}},
       5,
       7300000,
       730000},
  };
  int index = 0;
  for (const Case& c : cases) {
    DrkFileBuilder file(600);
    for (const Recorded& r : c.measures) {
      drk_test::Measure m;
      m.name = r.name;
      m.unit = "";
      m.sensorCode = 70;
      m.rateCode = r.rateCode;
      for (int k = 0; k < r.samples; ++k) m.raw.push_back(static_cast<int16_t>(1000 + k % 300));
      file.Add(m);
    }
    // Of a repeated name the last measure is the formula's.
    file.Add(drk_test::FormulaMeasure("Twice", "RPM * 2", c.mathRate))
        .Add(drk_test::Lap{c.lapMs, 1, 1})
        .Run(1);
    const std::string path = data_.File("apart" + std::to_string(index++) + ".drk");
    DrkFileBuilder::WriteBytes(path, file.Build());
    const int opened = library_->OpenFile(path);
    ASSERT_GT(opened, 0) << c.what << ": " << library_->LastOpenError();
    const std::vector<ChannelSamples> channels = Channels(opened);
    const ChannelSamples* twice = Find(channels, "Twice");
    ASSERT_NE(twice, nullptr) << c.what;
    EXPECT_EQ(twice->values.size(), c.mathSamples) << c.what;
    EXPECT_EQ(library_->CloseFile(opened), opened) << c.what;
  }
}

TEST_F(DrkOpenFile, AStretchedRateHoldsNoGpsGridOverItsSpread) {
  // Four measures of 20 000 samples; the fixes and the lap cover 8 s. The GPS channels hold the
  // last fix for hours past what the measures log, not for the days of 10 Hz points that a
  // stretched rate's times reach.
  struct Case {
    const char* what;
    int16_t rates[4];
    uint32_t loggedSeconds;
    uint32_t strayFixMs;  // 0: none
    bool strayFirst = false;
  };
  const Case cases[] = {
      // Rate code 10 has no rate: a sample every 32 s, a week of them.
      {"no rate", {10, 10, 10, 10}, 200, 0},
      // 200 s at 100 Hz, and one measure at 1 Hz over five and a half hours.
      {"one measure at 1 Hz", {0, 5, 5, 5}, 200, 0},
      // 200 s of measures, and one fix stamped five days on.
      {"a stray fix", {5, 5, 5, 5}, 200, 432000000},
      // The same fix first: every sound fix after it is late and dropped.
      {"a stray first fix", {5, 5, 5, 5}, 200, 432000000, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    companion_test::RrkBuilder rrk;
    std::vector<GpsFixRecord> fixes = Fixes(80);
    if (c.strayFixMs != 0)
      fixes.insert(c.strayFirst ? fixes.begin() : fixes.end(),
                   FixBuilder().Logger(c.strayFixMs).Tow(300000).Week(2301).At(45.0, 9.0, 200));
    rrk.Section(fixes);
    DrkFileBuilder file(600);
    int m = 0;
    for (const char* name : {"Speed", "RPM", "Throttle", "Water Temp"}) {
      drk_test::Measure measure;
      measure.name = name;
      measure.sensorCode = 70;
      measure.unit = "";
      measure.rateCode = c.rates[m++];
      for (int k = 0; k < 20000; ++k) measure.raw.push_back(static_cast<int16_t>(100 + k % 50));
      file.Add(measure);
    }
    file.Add(drk_test::Lap{8000, 1, 1, 0, 80}).Run(1);
    const std::string stem = data_.File("stretched-rate" + std::to_string(index++));
    DrkFileBuilder::WriteBytes(stem + ".drk", file.Build());
    companion_test::WriteFile(stem + ".rrk", rrk.bytes());
    const int opened = library_->OpenFile(stem + ".drk");
    ASSERT_GT(opened, 0) << c.what << ": " << library_->LastOpenError();
    const std::vector<ChannelSamples> gps = Channels(opened, "GPS_");
    const ChannelSamples* speed = Find(gps, "GPS Speed");
    ASSERT_NE(speed, nullptr) << c.what;
    EXPECT_GE(speed->values.size(), 80u) << c.what;
    EXPECT_LE(speed->values.size(), (c.loggedSeconds + 4 * 3600) * 10 + 10) << c.what;
    EXPECT_EQ(library_->CloseFile(opened), opened) << c.what;
  }
}

TEST_F(DrkOpenFile, FilesCutShortAreRefusedWithATextAndLeaveNothingBehind) {
  // With a ".rrk" beside them, so each failed open has made its "rrk/" work folder first.
  companion_test::RrkBuilder rrk;
  rrk.Section(Fixes(5));
  companion_test::WriteFile(data_.File("cut.rrk"), rrk.bytes());
  for (uint16_t version : {320, 451, 550, 600, 700}) {
    const Bytes good = drk_test::SmallFile(version).Build();
    for (size_t cut = 0; cut < BlocksOf(version) && cut < good.size(); cut += 41) {
      const std::string path = data_.File("cut.drk");
      DrkFileBuilder::WriteBytes(path, Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)));
      EXPECT_EQ(library_->OpenFile(path), 0) << version << " cut at " << cut;
      EXPECT_FALSE(library_->LastOpenError().empty()) << version << " cut at " << cut;
    }
  }
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DrkOpenFile, CountsAndSizesBeyondTheFileEndCleanly) {
  // The loader's cases, and two the loader refuses with a code of its own.
  std::vector<drk_test::HostileCount> cases(std::begin(drk_test::kHostileCounts),
                                            std::end(drk_test::kHostileCounts));
  cases.push_back({"measure count -5", 96, 0xFFFB, 2});
  cases.push_back({"sample count 1000000", 510 + 72, 1000000, 4});
  for (const drk_test::HostileCount& c : cases) {
    const Bytes bytes = drk_test::WithHostileCount(c);
    const std::string path = data_.File("counts.drk");
    DrkFileBuilder::WriteBytes(path, bytes);
    const int opened = library_->OpenFile(path);
    if (opened > 0) {
      // What opens must read back as the channels it claims.
      for (const ChannelSamples& channel : Channels(opened)) EXPECT_LE(channel.values.size(), 512u) << c.what;
      EXPECT_EQ(library_->CloseFile(opened), opened) << c.what;
    } else {
      EXPECT_FALSE(library_->LastOpenError().empty()) << c.what;
    }
  }
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DrkOpenFile, FileOfFourGibibytesIsRefusedWithoutReadingIt) {
  const std::string path = data_.File("huge.drk");
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool sized = ::ftruncate(fd, off_t{1} << 32) == 0;
  ::close(fd);
  if (!sized) GTEST_SKIP() << "no sparse file of 4 GiB here";
  EXPECT_EQ(library_->OpenFile(path), 0);
  EXPECT_FALSE(library_->LastOpenError().empty());
}

TEST_F(DrkOpenFile, DamagedRrkGivesTheFixesBeforeTheDamage) {
  const std::vector<GpsFixRecord> fixes = Fixes(20);
  companion_test::RrkBuilder cut;
  cut.Section(fixes).CutLast(30);
  companion_test::RrkBuilder counted;
  counted.Section(fixes, 500);
  companion_test::RrkBuilder wrongTag;
  wrongTag.Section(std::vector<GpsFixRecord>(fixes.begin(), fixes.begin() + 10));
  wrongTag.Nsol(fixes[10], "XXXX");
  for (size_t k = 11; k < 20; ++k) wrongTag.Nsol(fixes[k], "NSOL");
  struct Case {
    const char* what;
    companion_test::Bytes bytes;
    size_t atLeast, atMost;
  };
  const Case cases[] = {
      {"a section cut short", cut.bytes(), 2, 19},
      {"a count larger than the records", counted.bytes(), 2, 20},
      // The reader then looks for the next section and fails: the file counts as unreadable.
      {"a wrong tag midway", wrongTag.bytes(), 0, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string stem = data_.File("r" + std::to_string(index++));
    DrkFileBuilder::WriteBytes(stem + ".drk", drk_test::SmallFile(600).Build());
    companion_test::WriteFile(stem + ".rrk", c.bytes);
    const int opened = library_->OpenFile(stem + ".drk");
    ASSERT_GT(opened, 0) << c.what << ": " << library_->LastOpenError();
    const std::vector<ChannelSamples> raw = Channels(opened, "GPS_raw_");
    const size_t fixes = raw.empty() ? 0 : raw[0].values.size();
    EXPECT_GE(fixes, c.atLeast) << c.what;
    EXPECT_LE(fixes, c.atMost) << c.what;
    EXPECT_EQ(library_->CloseFile(opened), opened);
  }
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DrkOpenFile, DamagedGpkGivesThePointsBeforeTheDamageOrNoChannel) {
  companion_test::GpkBuilder good(4400000.0, 700000.0, 4550000.0);
  for (int k = 0; k < 6; ++k) good.Point({1.0 * k, 0, 0, 100 * k, 3, 4, 0});
  companion_test::GpkBuilder counted = good;
  counted.Count(1000);
  companion_test::GpkBuilder wrongTag = good;
  wrongTag.PsolTag(4, "XSOL");
  companion_test::GpkBuilder wrongProv = good;
  wrongProv.ProvTag("XROV");
  companion_test::Bytes cut = good.Build();
  cut.resize(cut.size() - 100);
  struct Case {
    const char* what;
    companion_test::Bytes bytes;
    int points;  // -1: no channel
  };
  const Case cases[] = {
      {"a count larger than the records", counted.Build(), 6},
      {"a record cut short", cut, 5},
      {"a wrong tag midway", wrongTag.Build(), -2},
      {"a wrong reference tag", wrongProv.Build(), -1},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string stem = data_.File("g" + std::to_string(index++));
    DrkFileBuilder::WriteBytes(stem + ".drk", drk_test::SmallFile(600).Build());
    companion_test::WriteFile(stem + ".gpk", c.bytes);
    const int opened = library_->OpenFile(stem + ".drk");
    ASSERT_GT(opened, 0) << c.what << ": " << library_->LastOpenError();
    const std::vector<ChannelSamples> channels = Channels(opened);
    const ChannelSamples* speed = Find(channels, "GPS Speed - GPK");
    if (c.points == -1) {
      EXPECT_EQ(speed, nullptr) << c.what;
    } else if (c.points == -2) {
      // The records before the wrong tag at least.
      ASSERT_NE(speed, nullptr) << c.what;
      EXPECT_GE(speed->values.size(), 4u) << c.what;
    } else {
      ASSERT_NE(speed, nullptr) << c.what;
      EXPECT_EQ(speed->values.size(), static_cast<size_t>(c.points)) << c.what;
    }
    EXPECT_EQ(library_->CloseFile(opened), opened);
  }
  EXPECT_TRUE(TempFolderEmpty());
}
