// Writes a long ".drk" file of about the size asked and its ".rrk" for the open benchmark
// (long_drk_file.h). Usage: write_long_drk <path.drk> <megabytes> [version: 450, 600 or 700].
#include <cstdio>
#include <cstdlib>
#include <string>

#include "long_drk_file.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::string path = argv[1];
  const double megabytes = std::atof(argv[2]);
  const int version = argc == 4 ? std::atoi(argv[3]) : 600;
  if (path.size() < 4 || megabytes <= 0 || (version != 450 && version != 600 && version != 700)) return 2;
  const long_drk::LongDrk file = long_drk::Build(megabytes, static_cast<uint16_t>(version));
  drk_test::DrkFileBuilder::WriteBytes(path, file.drk);
  companion_test::RrkBuilder rrk;
  rrk.Section(file.fixes);
  companion_test::WriteFile(path.substr(0, path.size() - 3) + "rrk", rrk.bytes());
  std::printf("%s\n", file.summary.c_str());
  return 0;
}
