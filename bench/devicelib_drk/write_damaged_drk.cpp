// Writes a ".drk" file with its ".rrk" whose header or record claims far more than the file
// holds, its sums refreshed so the claim reaches the reader, or the sound file it was made from
// (the baseline of the same size). Usage: write_damaged_drk <path.drk> <case> <sound|damaged>
//   lap-duration  12 KB, four 10 Hz measures and 80 fixes over 8 s; lap 0 lasts 0xFFFFFFFF ms
//   rate-code     40 MB long file; measure 0 (1000 Hz) with rate code 0 (1 Hz)
//   sample-count  40 MB long file; measure 0 with a sample count of 2^31
//   float-block   the 12 KB file with no recorded measure and a float block claimed at 470 MiB
#include <cstdio>
#include <string>

#include "long_drk_file.h"
#include "parsers/drk/loader/tests/support/drk_sums.h"

namespace {

using namespace drk_test;

constexpr size_t kFirstMeasure = 3 * 32 + 150 + 874 + 360 + 664 + 128 + 32;

long_drk::LongDrk SmallGpsFile(bool damaged) {
  DrkFileBuilder file(600);
  for (const char* name : {"Speed", "RPM", "Throttle", "Water Temp"}) {
    Measure m;
    m.name = name;
    m.sensorCode = 70;
    m.unit = "";
    for (int k = 0; k < 80; ++k) m.raw.push_back(static_cast<int16_t>(100 + k));
    file.Add(m);
  }
  file.Add(Lap{damaged ? 0xFFFFFFFFu : 8000u, 1, 1, 0, 80}).Run(1);
  long_drk::LongDrk out;
  out.drk = file.Build();
  for (uint32_t t = 0; t < 8000; t += 100)
    out.fixes.push_back(FixBuilder().Logger(t).Tow(300000 + t).Week(2300).At(45.0 + t * 1e-7, 9.0, 200));
  out.summary = "4 measures at 10 Hz, 80 fixes over 8 s";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string path = argv[1], what = argv[2], side = argv[3];
  if (path.size() < 4 || (side != "sound" && side != "damaged")) return 2;
  const bool damaged = side == "damaged";
  long_drk::LongDrk file;
  if (what == "lap-duration") {
    file = SmallGpsFile(damaged);
  } else if (what == "float-block") {
    file = SmallGpsFile(false);
    if (damaged) {
      PutAt<int16_t>(file.drk, 32 + 100, 0);
      PutAt<uint32_t>(file.drk, 32 + 92, 470u << 20);
    }
    RefreshDrkSums(file.drk.data(), file.drk.size());
  } else if (what == "rate-code" || what == "sample-count") {
    file = long_drk::Build(40);
    if (damaged && what == "rate-code") PutAt<int16_t>(file.drk, kFirstMeasure + 70, 0);
    if (damaged && what == "sample-count") PutAt<uint32_t>(file.drk, kFirstMeasure + 72, 0x80000000u);
    RefreshDrkSums(file.drk.data(), file.drk.size());
  } else {
    return 2;
  }
  DrkFileBuilder::WriteBytes(path, file.drk);
  companion_test::RrkBuilder rrk;
  rrk.Section(file.fixes);
  companion_test::WriteFile(path.substr(0, path.size() - 3) + "rrk", rrk.bytes());
  std::printf("%s\n", file.summary.c_str());
  return 0;
}
