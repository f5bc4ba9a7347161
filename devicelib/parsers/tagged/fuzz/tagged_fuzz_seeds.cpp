// Writes the fuzz targets' seeds: tagged files made by the test builder, one per file, into the
// folder named on the command line.
#include <filesystem>
#include <string>

#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = std::string(argv[1]) + "/";
  std::filesystem::create_directories(folder);

  TaggedFileBuilder texts;
  texts.Src(430, 7)
      .DateTime("03/07/2021", "14:05:09")
      .Text("RCR", "Ann")
      .Text("VEH", "Kart")
      .Text("TRK ", "Lonato")
      .Text("PDRL", "a,b,c,d,e")
      .Add("ENF", 1, Tag("MAN", 1, TextBytes("maker")))
      .Add("CNF", 1, Tag("CHS", 1, Bytes(112, 0)))
      .Raw(Bytes(21, 0));
  texts.WriteTo(folder + "texts");

  TaggedFileBuilder laps;
  laps.Src(430, 7)
      .LapV3({1, 0, 1, 60000, 0, 0, 0, 70000})
      .LapV3({1, 1, 1, 0, 20000, 0, 0, 90000})
      .LapV3({1, 0, 2, 60000, 50000, 0, 3, 130000})
      .LapV2({1, 0, 3, 59000, 0, 0, 6, 189000})
      .LapOld({2, 0, 1, 1000, 0, 0, 16, 0})
      .Raw({'(', 'S', 0, 0, 0, 0, 1, 0, ')'})
      .Raw(Bytes(21, 0));
  laps.WriteTo(folder + "laps");

  TaggedFileBuilder gps;
  gps.Src(430, 7);
  for (uint32_t t = 500; t <= 3000; t += 100) {
    gps.Gps(FixBuilder().Logger(t).Tow(200000 + t).Week(2300).At(45.0 + t * 1e-7, 9.0, 200));
  }
  gps.Gps(FixBuilder().Logger(3100), "BPS").Gps(FixBuilder().Logger(3200), "GPS", 100);
  gps.LapV3({1, 0, 1, 1000, 0, 0, 3, 1500}).Raw(Bytes(21, 0));
  gps.WriteTo(folder + "gps");
  return 0;
}
