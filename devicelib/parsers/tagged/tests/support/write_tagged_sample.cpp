// Writes a tagged file for the end-to-end import tests: an ident, a date, the racer, ten seconds
// of GPS fixes at 10 Hz driving north at 20 m/s, an engine speed swinging 8000 +- 2000 at 1 Hz
// sampled at 100 Hz and a throttle ramp from 0 to 99.5 at 20 Hz in packets, and one lap. Usage:
// write_tagged_sample <path>.
#include <cmath>
#include <vector>

#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  TaggedFileBuilder file;
  file.Src(430, 77).DateTime("03/07/2021", "14:05:09").Text("RCR", "Ann");
  Channel sine;
  sine.id = 1;
  sine.name = "RPM";
  sine.periodUs = 10000;
  Channel ramp;
  ramp.id = 2;
  ramp.name = "Throttle";
  ramp.periodUs = 50000;
  file.Configuration(ConfigurationBuilder().Add(sine).Add(ramp));
  for (uint32_t block = 0; block < 100; ++block) {
    const uint32_t startMs = 1000 + 100 * block;
    std::vector<float> values;
    for (uint32_t i = 0; i < 10; ++i) {
      values.push_back(
          static_cast<float>(8000 + 2000 * std::sin(2 * 3.14159265358979323846 * (block * 10 + i) / 100.0)));
    }
    file.Raw(MultiSamplePacket(startMs, 1, 10, Samples(values)));
    file.Raw(SamplePacket(startMs, 2, Samples(std::vector<float>{static_cast<float>(block)})));
    file.Raw(SamplePacket(startMs + 50, 2, Samples(std::vector<float>{block + 0.5f})));
  }
  for (uint32_t k = 0; k <= 100; ++k) {
    const uint32_t t = 1000 + 100 * k;
    const double latitude = 45.0 + 20.0 * (t - 1000) / 1000.0 / 111132.0;
    file.Gps(FixBuilder()
                 .Logger(t)
                 .Tow(300000 + t)
                 .Week(2300)
                 .At(latitude, 9.0, 200)
                 .MovingEnu(latitude, 9.0, 0, 20, 0));
  }
  file.LapV3({1, 0, 1, 6000, 0, 0, 3, 7000}).Raw(Bytes(21, 0));
  file.WriteTo(argv[1]);
  return 0;
}
