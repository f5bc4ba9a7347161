// Writes one builder file of every version into the folder given, as seeds of the fuzz run.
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
  return 0;
}
