// Writes one builder file of every version into the folder given, as seeds of the fuzz run, and
// two of math measures over recorded ones at several rates (formulas of one, two and three passes,
// smoothed inputs, the rpm-based kinds, the built-in channels of device 48).
#include <string>

#include "parsers/drk/loader/tests/support/drk_file_builder.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = std::string(argv[1]) + "/";
  for (uint16_t version : {100, 200, 320, 400, 450, 451, 500, 550, 600, 700}) {
    drk_test::DrkFileBuilder file = drk_test::SmallFile(version, 6);
    drk_test::Measure math;
    math.math = true;
    math.name = "Math";
    file.Add(math).Add(drk_test::Lap{300, 2, 2});
    if (version >= 600) file.Run(2).Extra(7);
    drk_test::DrkFileBuilder::WriteBytes(folder + "v" + std::to_string(version) + ".drk", file.Build());
  }
  for (uint16_t version : {450, 600}) {
    drk_test::DrkFileBuilder file(version);
    const struct {
      const char* name;
      int16_t sensorCode, rateCode;
      int samples;
    } recorded[] = {{"RPM", 77, 5, 40}, {"Speed", 1, 2, 4}, {"Gyro", 70, 4, 20}};
    for (const auto& r : recorded) {
      drk_test::Measure m;
      m.name = r.name;
      m.unit = "";
      m.sensorCode = r.sensorCode;
      m.rateCode = r.rateCode;
      for (int k = 0; k < r.samples; ++k) m.raw.push_back(static_cast<int16_t>(3000 + 97 * k));
      file.Add(m);
    }
    const struct {
      const char* formula;
      int16_t rateCode, mathKind;
    } math[] = {{"RPM * Speed / 1000", 8, 0},      {"integ(Gyro) + lap_integ(Speed)", 5, 0},
                {"gear(RPM, Speed, 1, 6)", 2, 0},  {"slip(RPM, Speed)", 4, 0},
                {"bike_angle(Speed, Gyro)", 5, 0}, {"rpm", 5, 4}};
    int n = 0;
    for (const auto& f : math) {
      drk_test::Measure m = drk_test::FormulaMeasure("Math" + std::to_string(n++), f.formula, f.rateCode);
      m.mathKind = f.mathKind;
      file.Add(m);
    }
    file.Add(drk_test::Lap{200, 1, 1}).Add(drk_test::Lap{200, 2, 1});
    if (version >= 600) file.Run(1).Gearing(14, 70, 1600).DeviceCode(48);
    drk_test::DrkFileBuilder::WriteBytes(folder + "math" + std::to_string(version) + ".drk", file.Build());
  }
  return 0;
}
