// Writes a long tagged logger file for the import benchmark, of about the size asked: twenty
// channels in packets (ten at 100 Hz in runs of ten, three at 50 Hz, one at 20 Hz, two at 10 Hz
// and four at 1 Hz, each a slow sine of its own), GPS fixes at 10 Hz driving a 191 m circle at
// 20 m/s, and a lap packet every turn (one minute). Usage: write_long_run <path> <megabytes>.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kBlockMs = 100;
constexpr double kSpeed = 20.0;
constexpr double kRadius = kSpeed * 60.0 / (2 * kPi);  // one turn a minute
constexpr double kMetresPerDegreeLat = 111132.0, kMetresPerDegreeLon = 78847.0;
constexpr uint16_t kGpsChannel = 40, kLapChannel = 41;

struct Signal {
  const char* name;
  uint32_t hz;
  float middle;
  float swing;
};

// The names the desktop import recognises and some it does not.
const Signal kSignals[] = {
    {"RPM", 100, 8000, 2000},     {"Lat Acc", 100, 0, 1.5},    {"Long Acc", 100, 0, 1.2},
    {"Yaw Rate", 100, 0, 40},     {"Steering", 100, 0, 90},    {"Susp FL", 100, 40, 10},
    {"Susp FR", 100, 40, 10},     {"Susp RL", 100, 45, 12},    {"Susp RR", 100, 45, 12},
    {"Wheel Speed", 100, 70, 30}, {"Throttle", 50, 50, 50},    {"Brake Pressure", 50, 20, 20},
    {"Brake Pos", 50, 30, 30},    {"Lambda", 20, 1, 0.1f},     {"Gear", 10, 3, 2},
    {"Oil Pressure", 10, 4, 1},   {"Water Temp", 1, 85, 5},    {"Air Temp", 1, 25, 2},
    {"Oil Temp", 1, 100, 8},      {"Battery", 1, 13.5f, 0.5f},
};

float ValueAt(const Signal& signal, size_t index, uint64_t sample) {
  // Each channel swings at its own period, between 7 and 26 s.
  const double period = 7.0 + static_cast<double>(index);
  const double t = static_cast<double>(sample) / signal.hz;
  return signal.middle + signal.swing * static_cast<float>(std::sin(2 * kPi * t / period));
}

ConfigurationBuilder LongRunConfiguration() {
  ConfigurationBuilder cnf;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    Channel c;
    c.id = static_cast<uint16_t>(i + 1);
    c.name = kSignals[i].name;
    c.periodUs = 1000000 / kSignals[i].hz;
    cnf.Add(c);
  }
  Channel gps;
  gps.id = kGpsChannel;
  gps.name = "GPS fix";
  gps.fpCode = 26 | (3u << 7);
  gps.sampleSize = 56;
  Channel lap;
  lap.id = kLapChannel;
  lap.name = "Lap";
  lap.fpCode = 26 | (1u << 7) | (3u << 15);
  lap.sampleSize = 20;
  return cnf.Add(gps).Add(lap);
}

// One 100 ms block of every channel, starting at the logger time startMs.
void AddBlock(TaggedFileBuilder& file, uint64_t block, uint32_t startMs) {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    const Signal& s = kSignals[i];
    const uint16_t id = static_cast<uint16_t>(i + 1);
    const uint32_t perBlock = s.hz * kBlockMs / 1000;
    if (perBlock >= 10) {
      std::vector<float> values;
      for (uint32_t k = 0; k < perBlock; ++k) values.push_back(ValueAt(s, i, block * perBlock + k));
      file.Raw(MultiSamplePacket(startMs, id, static_cast<uint16_t>(perBlock), Samples(values)));
    } else if (perBlock >= 1) {
      for (uint32_t k = 0; k < perBlock; ++k)
        file.Raw(SamplePacket(startMs + k * 1000 / s.hz, id,
                              Samples(std::vector<float>{ValueAt(s, i, block * perBlock + k)})));
    } else if (block % (10 / s.hz) == 0) {
      file.Raw(SamplePacket(startMs, id, Samples(std::vector<float>{ValueAt(s, i, block / (10 / s.hz))})));
    }
  }
  const double angle = kSpeed * (static_cast<double>(block) * kBlockMs / 1000.0) / kRadius;
  const double latitude = 45.0 + kRadius * std::cos(angle) / kMetresPerDegreeLat;
  const double longitude = 9.0 + kRadius * std::sin(angle) / kMetresPerDegreeLon;
  const GpsFixRecord fix =
      FixBuilder()
          .Logger(startMs)
          .Tow(300000 + startMs)
          .Week(2300)
          .At(latitude, longitude, 200)
          .MovingEnu(latitude, longitude, kSpeed * std::cos(angle), -kSpeed * std::sin(angle), 0);
  file.Raw(SamplePacket(startMs, kGpsChannel, Bytes(fix.bytes, fix.bytes + sizeof fix.bytes)));
  if (block > 0 && block % 600 == 0) {
    const uint16_t lap = static_cast<uint16_t>(block / 600);
    file.Raw(SamplePacket(startMs, kLapChannel, LapRecordV3({1, 0, lap, 60000, 0, 0, 3, startMs})));
  }
}

bool Flush(TaggedFileBuilder& file, std::ofstream& out, uint64_t& written) {
  const Bytes piece = file.TakeBytes();
  out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
  written += piece.size();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <path> <megabytes>\n", argv[0]);
    return 2;
  }
  const uint64_t target = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  TaggedFileBuilder file;
  file.Src(430, 77).DateTime("06/14/2026", "10:00:00").Text("RCR", "Ann").Text("VEH", "Kart");
  file.Configuration(LongRunConfiguration());
  uint64_t written = 0;
  uint64_t block = 0;
  while (written < target) {
    // Logger times start at 1 s.
    AddBlock(file, block, static_cast<uint32_t>(1000 + block * kBlockMs));
    ++block;
    if (block % 600 == 0 && !Flush(file, out, written)) return 1;
  }
  file.Text("NTE", "end of run");
  if (!Flush(file, out, written)) return 1;
  std::printf("%llu bytes, %.1f s of logging\n", static_cast<unsigned long long>(written),
              static_cast<double>(block) * kBlockMs / 1000.0);
  return 0;
}
