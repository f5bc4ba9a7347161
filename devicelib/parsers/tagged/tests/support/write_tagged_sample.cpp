// Writes a tagged file for the end-to-end import tests: an ident, a date, the racer, ten seconds
// of GPS fixes at 10 Hz driving north at 20 m/s, and one lap. Usage: write_tagged_sample <path>.
#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  TaggedFileBuilder file;
  file.Src(430, 77).DateTime("03/07/2021", "14:05:09").Text("RCR", "Ann");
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
