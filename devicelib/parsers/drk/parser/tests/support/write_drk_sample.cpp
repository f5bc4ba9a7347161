// Writes a version-600 ".drk" file and its ".rrk" for the end-to-end import tests: ten seconds of
// a speed ramp from 0 to 99 km/h at 10 Hz, an engine speed swinging 8000 +- 2000 at 1 Hz sampled
// at 100 Hz, one lap, and 101 GPS fixes at 10 Hz driving north at 20 m/s from 45 N 9 E. With
// "nonfinite" it adds the math measure "Throttle" = "(Speed ^ 30) - (Speed ^ 30) + Speed", which
// is the speed while the power stays finite and NaN once it overflows. Usage:
// write_drk_sample <path.drk> [nonfinite].
#include <cmath>
#include <string>
#include <vector>

#include "gps/tests/support/fix_builder.h"
#include "parsers/drk/companions/tests/support/companion_builders.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"

using namespace drk_test;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  const std::string path = argv[1];
  const bool nonFinite = argc == 3 && std::string(argv[2]) == "nonfinite";
  if (path.size() < 4) return 2;

  DrkFileBuilder file(600);
  Measure speed;
  speed.name = "Speed";
  speed.unit = "";
  speed.sensorCode = 1;  // tenths of km/h
  speed.filterFlags = 0x400;
  for (int k = 0; k < 100; ++k) speed.raw.push_back(static_cast<int16_t>(10 * k));
  Measure rpm;
  rpm.name = "RPM";
  rpm.unit = "";
  rpm.sensorCode = 77;
  rpm.rateCode = 5;  // 100 Hz
  rpm.filterFlags = 0x400;
  rpm.offset = 8000;
  for (int k = 0; k < 1000; ++k)
    rpm.raw.push_back(
        static_cast<int16_t>(std::lround(2000 * std::sin(2 * 3.14159265358979323846 * k / 100.0))));
  file.Add(speed).Add(rpm);
  if (nonFinite) {
    Measure throttle;
    throttle.name = "Throttle";
    throttle.unit = "%";
    throttle.math = true;
    throttle.rateCode = 2;
    throttle.formula = "(Speed ^ 30) - (Speed ^ 30) + Speed";
    throttle.mathSamples = 100;
    file.Add(throttle);
  }
  file.Add(Lap{10000, 1, 1}).Run(1);
  DrkFileBuilder::WriteBytes(path, file.Build());

  companion_test::RrkBuilder rrk;
  std::vector<GpsFixRecord> fixes;
  for (uint32_t k = 0; k <= 100; ++k) {
    const uint32_t t = 100 * k;
    const double latitude = 45.0 + 20.0 * t / 1000.0 / 111132.0;
    fixes.push_back(FixBuilder()
                        .Logger(t)
                        .Tow(300000 + t)
                        .Week(2300)
                        .At(latitude, 9.0, 200)
                        .MovingEnu(latitude, 9.0, 0, 20, 0));
  }
  rrk.Section(fixes);
  companion_test::WriteFile(path.substr(0, path.size() - 3) + "rrk", rrk.bytes());
  return 0;
}
