#pragma once
// A long ".drk" file of about the size asked (version 450, 600 or 700; 600 unless asked) and
// its ".rrk" fixes, for the open benchmarks: thirty measures at 10 to 1000 Hz (linear,
// lookup-table and calibration-polynomial sensor types, each a slow sine of its own), one run of
// thirty laps, and GPS fixes at 10 Hz driving a 191 m circle at 20 m/s.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gps/tests/support/fix_builder.h"
#include "parsers/drk/companions/tests/support/companion_builders.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"

namespace long_drk {

using namespace drk_test;

constexpr double kPi = 3.14159265358979323846;

struct Signal {
  const char* name;
  int16_t sensorCode;
  const char* unit;  // a coded field for the polynomial types
  int16_t rateCode;
  uint32_t hz;
};

// Rate codes: 8 1000 Hz, 7 500 Hz, 6 200 Hz, 5 100 Hz, 4 50 Hz, 2 10 Hz.
const Signal kSignals[] = {
    {"RPM", 77, "", 8, 1000},
    {"Lat Acc", 10, "", 8, 1000},
    {"Long Acc", 10, "", 8, 1000},
    {"Vibration", 70, "", 8, 1000},
    {"Ignition", 70, "", 8, 1000},
    {"Susp FL", 70, "", 7, 500},
    {"Susp FR", 70, "", 7, 500},
    {"Susp RL", 70, "", 7, 500},
    {"Susp RR", 70, "", 7, 500},
    {"Steering", 70, "", 7, 500},
    {"Lambda", 12, "", 6, 200},
    {"Lambda 2", 12, "", 6, 200},
    {"Brake Pressure", 52, "\t03002", 6, 200},
    {"Oil Pressure", 52, "\t03002", 6, 200},
    {"Fuel Pressure", 52, "\t03002", 6, 200},
    {"Throttle", 70, "", 5, 100},
    {"Brake Pos", 70, "", 5, 100},
    {"Yaw Rate", 70, "", 5, 100},
    {"Wheel FL", 77, "", 5, 100},
    {"Wheel FR", 77, "", 5, 100},
    {"Water Temp", 5, "\t01001", 4, 50},
    {"Oil Temp", 5, "\t01001", 4, 50},
    {"Air Temp", 100, "\t01001", 4, 50},
    {"Gear", 70, "", 4, 50},
    {"Battery", 70, "", 4, 50},
    {"Speed", 1, "km/h", 2, 10},
    {"Lambda 3", 12, "", 2, 10},
    {"Intake Temp", 100, "\t01001", 2, 10},
    {"Boost", 52, "\t03002", 2, 10},
    {"Odometer", 70, "", 2, 10},
};

struct LongDrk {
  Bytes drk;
  std::vector<GpsFixRecord> fixes;
  std::string summary;
};

// 'more' adds to the file before it is built (measures after the thirty, device fields).
inline LongDrk Build(double megabytes, uint16_t version = 600,
                     const std::function<void(DrkFileBuilder&)>& more = {}) {
  uint64_t rateSum = 0;
  for (const Signal& s : kSignals) rateSum += s.hz;
  // Two bytes a sample; whole laps of a tenth of a second.
  const uint64_t seconds = static_cast<uint64_t>(megabytes * 1e6 / (2.0 * rateSum));
  const uint32_t lapMs = static_cast<uint32_t>(seconds * 1000 / 30 / 100 * 100);
  const uint64_t durationMs = uint64_t{lapMs} * 30;

  DrkFileBuilder file(version);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    const Signal& s = kSignals[i];
    Measure m;
    m.name = s.name;
    m.unit = s.unit;
    m.sensorCode = s.sensorCode;
    m.rateCode = s.rateCode;
    m.filterFlags = 0x400;
    m.parameters[0] = 0.01f;
    const uint64_t n = durationMs * s.hz / 1000;
    m.raw.resize(n);
    const double period = 7.0 + static_cast<double>(i);
    for (uint64_t k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / s.hz;
      m.raw[k] = static_cast<int16_t>(1000 + 800 * std::sin(2 * kPi * t / period));
    }
    file.Add(m);
  }
  for (int16_t lap = 1; lap <= 30; ++lap) file.Add(Lap{lapMs, lap, 1});
  if (version >= 600) file.Run(1);
  file.ReferenceSpeed(25);
  if (more) more(file);

  LongDrk out;
  out.drk = file.Build();
  const double speed = 20.0, radius = speed * 60.0 / (2 * kPi);
  for (uint64_t t = 0; t <= durationMs; t += 100) {
    const double angle = speed * t / 1000.0 / radius;
    const double east = radius * std::sin(angle), north = radius * (1 - std::cos(angle));
    out.fixes.push_back(
        FixBuilder()
            .Logger(static_cast<uint32_t>(t))
            .Tow(static_cast<uint32_t>(300000 + t))
            .Week(2300)
            .Local(kTrackOrigin, {east, north, 0}, {speed * std::cos(angle), speed * std::sin(angle), 0}));
  }
  char text[160];
  std::snprintf(text, sizeof text, "%zu measures, %llu s, 30 laps of %u ms, %zu fixes", std::size(kSignals),
                static_cast<unsigned long long>(seconds), lapMs, out.fixes.size());
  out.summary = text;
  return out;
}

}  // namespace long_drk
