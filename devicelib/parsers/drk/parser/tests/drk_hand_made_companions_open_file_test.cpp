// The ".rrk" and ".gpk" companions of a ".drk" written byte by byte from their format: blocks
// behind 16-byte block headers, records that begin with their tag. The values are worked out
// by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "parsers/drk/parser/tests/support/drk_open_fixture.h"
#include "parsers/drk/parser/tests/support/hand_made_drk.h"

using namespace drk_open_test;
using namespace hand_drk;

namespace {

Bytes BlockHeader(const char* tag) {
  Bytes b(16, 0);
  Text(b, 0, tag);
  return b;
}

struct HandFix {
  uint32_t loggerMs, iTowMs;
  uint8_t gpsFix;
  int32_t xCm;
};

// One section: block header and HEAD record (the count at 14), block header, NSOL records of
// 64 bytes (the tag, the 56-byte fix, 4 bytes more).
Bytes RrkSection(const std::vector<HandFix>& fixes) {
  Bytes out = BlockHeader("HEAD");
  Bytes head(32, 0);
  Text(head, 0, "HEAD");
  At<uint32_t>(head, 14, static_cast<uint32_t>(fixes.size()));
  Append(out, head);
  Append(out, BlockHeader("NSOL"));
  for (const HandFix& f : fixes) {
    Bytes r(64, 0);
    Text(r, 0, "NSOL");
    At<uint32_t>(r, 4 + 0, f.loggerMs);
    At<uint32_t>(r, 4 + 4, f.iTowMs);
    At<int16_t>(r, 4 + 12, 2300);
    r[4 + 14] = f.gpsFix;
    At<int32_t>(r, 4 + 16, f.xCm);
    At<int32_t>(r, 4 + 20, 80000000);
    At<int32_t>(r, 4 + 24, 450000000);
    At<uint32_t>(r, 4 + 28, 150);
    At<uint32_t>(r, 4 + 44, 40);
    r[4 + 51] = 9;
    Append(out, r);
  }
  return out;
}

// A measure marked as GPS (byte 661 = -3) beside a plain one.
Bytes DrkWithGpsMeasure() {
  const std::vector<HandMeasure> measures = {
      {"Speed", "km/h", 1, 13, 1.0f, 0.0f, {10, 20, 30, 40}},
      {"GPS Speed", "km/h", 1, 13, 1.0f, 0.0f, {50, 60, 70, 80}},
  };
  Bytes second = MeasureRecord(measures[1]);
  second[661] = static_cast<uint8_t>(-3);
  return Version400(measures, {MeasureRecord(measures[0]), second});
}

std::vector<std::string> Names(const std::vector<ChannelSamples>& channels) {
  std::vector<std::string> names;
  for (const ChannelSamples& c : channels) names.push_back(c.name);
  return names;
}

}  // namespace

// Two sections: the second one's logger times restart and run on from the first's last fix.
// The invalid fix (gpsFix 0) is left out before the time-of-week repair, which compares the
// kept fixes' steps as read: a step of the time of week more than 500 ms beyond the logger's
// sets the correction to their difference, and it stays for the fixes after. The GPS-marked
// measure gives no channel.
TEST_F(DrkOpenFile, RrkSectionsRunOnAndTheirTimeOfWeekIsRepaired) {
  Write(data_.File("a.drk"), DrkWithGpsMeasure());
  Bytes rrk = RrkSection({{1000, 500000, 3, 440000000},
                          {1050, 999999, 0, 1},
                          {1100, 500100, 3, 440000100},
                          {1200, 500200, 3, 440000200}});
  Append(rrk,
         RrkSection({{100, 500300, 3, 440000300}, {200, 510400, 3, 440000400}, {300, 510500, 3, 440000500}}));
  Write(data_.File("a.rrk"), rrk);
  const int opened = library_->OpenFile(data_.File("a.drk"));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  EXPECT_EQ(Names(Channels(opened)), std::vector<std::string>{"Speed"});

  const std::vector<ChannelSamples> raw = Channels(opened, "GPS_raw_");
  ASSERT_EQ(raw.size(), 9u);
  const std::vector<double> seconds = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5};
  const std::vector<double> towMs = {500000, 500100, 500200, 500300, 500400, 500500};
  ASSERT_EQ(raw[7].values.size(), towMs.size());
  for (size_t k = 0; k < towMs.size(); ++k) {
    EXPECT_NEAR(raw[7].times[k], seconds[k], 1e-9) << k;
    EXPECT_EQ(raw[7].values[k], towMs[k]) << k;
    EXPECT_NEAR(raw[0].values[k], 4400000.0 + static_cast<double>(k), 1e-6) << k;  // ECEF X in metres
    EXPECT_EQ(raw[6].values[k], 9) << k;                                           // satellites
    EXPECT_EQ(raw[8].values[k], 2300) << k;                                        // GPS week
  }
}

// A count in the HEAD record beyond the records present ends the section at the file's end.
// An RRK with fewer than 3 fixes is not read: the GPS-marked measure keeps its channel and a
// ".gpk" beside is not looked at.
TEST_F(DrkOpenFile, RrkWithTooFewFixesLeavesTheGpsMeasure) {
  Write(data_.File("b.drk"), DrkWithGpsMeasure());
  Bytes rrk = RrkSection({{1000, 500000, 3, 440000000}, {1100, 500100, 3, 440000100}});
  At<uint32_t>(rrk, 16 + 14, 5);
  Write(data_.File("b.rrk"), rrk);
  Write(data_.File("b.gpk"), Bytes(400, 0));
  const int opened = library_->OpenFile(data_.File("b.drk"));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  EXPECT_EQ(Names(Channels(opened)), (std::vector<std::string>{"Speed", "GPS Speed"}));
  library_->Count("get_GPS_raw_channels_count", opened);
  EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", opened, 0), -2) << "no fixes";
}

namespace {

struct HandPoint {
  uint32_t timeMs;
  double east;
  double vx, vy, vz;
};

// Block header and PROV record (the count at 10, the reference point's ECEF X, Y, Z at 14, 22
// and 30), block header, PSOL records of 144 bytes (time at 4, east, north, up at 16, 24, 32,
// the velocity at 48, 56, 64).
Bytes Gpk(const std::vector<HandPoint>& points) {
  Bytes out = BlockHeader("PROV");
  Bytes prov(64, 0);
  Text(prov, 0, "PROV");
  At<uint32_t>(prov, 10, static_cast<uint32_t>(points.size()));
  At<double>(prov, 14, 4400000.0);
  At<double>(prov, 22, 800000.0);
  At<double>(prov, 30, 4500000.0);
  Append(out, prov);
  Append(out, BlockHeader("PSOL"));
  for (const HandPoint& p : points) {
    Bytes r(144, 0);
    Text(r, 0, "PSOL");
    At<uint32_t>(r, 4, p.timeMs);
    At<double>(r, 16, p.east);
    At<double>(r, 24, 2.0);
    At<double>(r, 48, p.vx);
    At<double>(r, 56, p.vy);
    At<double>(r, 64, p.vz);
    Append(out, r);
  }
  return out;
}

}  // namespace

// Without an ".rrk" the ".gpk" gives the channel "GPS Speed - GPK" (index: the measure count):
// one sample per point at its time, the length of its velocity; a point at the position of the
// one before is left out. The period is the most frequent step between the points kept, the
// first counting its own time; of equally frequent steps the smallest.
TEST_F(DrkOpenFile, GpkGivesItsSpeedChannelWithTheMostFrequentStep) {
  Write(data_.File("c.drk"), DrkWithGpsMeasure());
  Write(data_.File("c.gpk"),
        Gpk({{40, 0, 3, 4, 0}, {80, 1, 6, 8, 0}, {180, 2, 0, 0, 2}, {230, 2, 9, 9, 9}, {280, 3, 1, 2, 2}}));
  const int opened = library_->OpenFile(data_.File("c.drk"));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const std::vector<ChannelSamples> channels = Channels(opened);
  ASSERT_EQ(Names(channels), (std::vector<std::string>{"Speed", "GPS Speed", "GPS Speed - GPK"}));
  const ChannelSamples& gpk = channels[2];
  EXPECT_EQ(gpk.units, "km/h");
  const std::vector<double> seconds = {0.04, 0.08, 0.18, 0.28}, speeds = {5, 10, 2, 3};
  ASSERT_EQ(gpk.values.size(), speeds.size());
  for (size_t k = 0; k < speeds.size(); ++k) {
    EXPECT_NEAR(gpk.times[k], seconds[k], 1e-9) << k;
    EXPECT_FLOAT_EQ(static_cast<float>(gpk.values[k]), static_cast<float>(speeds[k])) << k;
  }
  // Its samples go one by one through the store that reads the switches, whose file, missing in
  // the host folder, is then written with the keys, all off.
  const Bytes options = ReadAll(HostRoot() + "options-converter.txt");
  EXPECT_EQ(
      std::string(options.begin(), options.end()),
      "stat-misure=0\nstat-lap=0\nstat-gps=0\ngps-samples=0\ngps-samples-full=0\nstats-when-samples=0\n");
}
