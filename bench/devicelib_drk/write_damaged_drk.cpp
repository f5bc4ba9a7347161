// Writes a ".drk" file with its ".rrk" whose header or record claims far more than the file
// holds, its sums refreshed so the claim reaches the reader, or the sound file it was made from
// (the baseline of the same size). Usage: write_damaged_drk <path.drk> <case> <sound|damaged>
//   lap-duration  12 KB, four 10 Hz measures and 80 fixes over 8 s; lap 0 lasts 0xFFFFFFFF ms
//   lap-reference the same with its speed (10 Hz) the reference of the distance
//   rate-code     40 MB long file; measure 0 (1000 Hz) with rate code 0 (1 Hz)
//   sample-count  40 MB long file; measure 0 with a sample count of 2^31
//   float-block   the 12 KB file with no recorded measure and a float block claimed at 470 MiB
//   math-rate     23 KB, a 5 s recording (rpm at 1000 Hz) with math measures at 1000 and 100 Hz
//                 and the built-in math channels of device 48; the rpm's rate code reads 0 (1 Hz)
//   math-own-rate 28 KB, a 1 Hz measure of 10000 samples and a math measure over it at 1000 Hz
//                 (rate code 8): not damage, as a math measure may run faster than its inputs and
//                 its count follows its own rate; its sound side is the 20 MB file that gives the
//                 same samples (the measure recorded at 1000 Hz, the math measure at 1 Hz)
//   rate-less     the 40 MB long file with every rate code 10 (no rate: one sample per 32 s)
//                 and its 1000 Hz measure made the speed reference
//   version-450, version-600, version-700
//                 the math-rate file in that version (its math measures and the rpm's rate)
//   version-500   two 10 Hz channels of an analysis stream and a math measure at 1000 Hz; the
//                 speed measure's rate code reads 0 (1 Hz)
//   math-long     the 40 MB long file with the same math measures and device; the 10 Hz odometer's
//                 rate code reads 0 (1 Hz)
#include <cstdio>
#include <string>

#include "long_drk_file.h"
#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"
#include "parsers/drk/loader/tests/support/drk_sums.h"

namespace {

using namespace drk_test;

constexpr size_t kFirstMeasure = 3 * 32 + 150 + 874 + 360 + 664 + 128 + 32;

// Fixes every 100 ms over the first ms of the recording, driving north.
std::vector<GpsFixRecord> Fixes(uint32_t ms) {
  std::vector<GpsFixRecord> fixes;
  for (uint32_t t = 0; t < ms; t += 100)
    fixes.push_back(FixBuilder().Logger(t).Tow(300000 + t).Week(2300).At(45.0 + t * 1e-7, 9.0, 200));
  return fixes;
}

long_drk::LongDrk SmallGpsFile(bool damaged, bool speedReference = false) {
  DrkFileBuilder file(600);
  for (const char* name : {"Speed", "RPM", "Throttle", "Water Temp"}) {
    Measure m;
    m.name = name;
    m.sensorCode = speedReference && name == std::string("Speed") ? 1 : 70;
    m.unit = "";
    // The reference at about 100 km/h, so its 8 s make a distance.
    const int base = m.sensorCode == 1 ? 1000 : 100;
    for (int k = 0; k < 80; ++k) m.raw.push_back(static_cast<int16_t>(base + k));
    file.Add(m);
  }
  file.Add(Lap{damaged ? 0xFFFFFFFFu : 8000u, 1, 1, 0, 80}).Run(1);
  if (speedReference) file.ReferenceSpeed(0);
  long_drk::LongDrk out;
  out.drk = file.Build();
  out.fixes = Fixes(8000);
  out.summary = "4 measures at 10 Hz, 80 fixes over 8 s";
  return out;
}

// Formula measures over the recording, one of them stateful, at 1000 and 100 Hz.
void AddMathMeasures(DrkFileBuilder& file) {
  file.Add(FormulaMeasure("Power", "RPM * Throttle / 1000", 8))
      .Add(FormulaMeasure("Opening", "integ(Throttle)", 5));
}

long_drk::LongDrk SmallMathFile(bool damaged, uint16_t version = 600) {
  DrkFileBuilder file(version);
  const struct {
    const char* name;
    int16_t sensorCode;
    int16_t rateCode;
    uint32_t samples;
  } kMeasures[] = {{"RPM", 77, 8, 50000}, {"Throttle", 70, 5, 5000}, {"Speed", 1, 2, 500}};
  for (const auto& s : kMeasures) {
    Measure m;
    m.name = s.name;
    m.unit = "";
    m.sensorCode = s.sensorCode;
    // The throttle holds few of the samples: stretched to 5000 s it is a claim the math measures
    // do not follow. Stretching the rpm, which holds most of them, would be followed, as a slow
    // measure that ran for longer is (math-own-rate costs what that costs).
    m.rateCode = damaged && s.sensorCode == 70 ? 0 : s.rateCode;
    m.filterFlags = 0x400;
    for (uint32_t k = 0; k < s.samples; ++k) m.raw.push_back(static_cast<int16_t>(1000 + k % 700));
    file.Add(m);
  }
  AddMathMeasures(file);
  file.Add(Lap{50000u, 1, 1, 0, 50000}).DeviceCode(48).ReferenceSpeed(2);
  if (version >= 600) file.Run(1);
  long_drk::LongDrk out;
  out.drk = file.Build();
  out.fixes = Fixes(50000);
  out.summary = damaged ? "rpm at 1000 Hz, throttle at 1 Hz, speed at 10 Hz over 50 s, two math measures"
                        : "rpm at 1000 Hz, throttle at 100 Hz, speed at 10 Hz over 50 s, two math measures";
  return out;
}

long_drk::LongDrk SlowFileWithMath(bool damaged) {
  DrkFileBuilder file(600);
  Measure slow;
  slow.name = "Slow";
  slow.unit = "";
  slow.sensorCode = 70;
  slow.rateCode = damaged ? 0 : 8;
  slow.filterFlags = 0x400;
  const int samples = damaged ? 10000 : 10000000;
  slow.raw.reserve(static_cast<size_t>(samples));
  for (int k = 0; k < samples; ++k)
    slow.raw.push_back(static_cast<int16_t>(damaged ? k % 1000 : k / 1000 % 1000));
  file.Add(slow).Add(FormulaMeasure("Twice", "Slow * 2", damaged ? 8 : 0)).Add(Lap{10000000u, 1, 1});
  long_drk::LongDrk out;
  out.drk = file.Run(1).Build();
  out.fixes = Fixes(5000);
  out.summary = damaged ? "a 1 Hz measure over 10000 s and a math measure over it at 1000 Hz"
                        : "a 1000 Hz measure over 10000 s and a math measure over it at 1 Hz";
  return out;
}

// Engine speed and speed at 10 Hz on slots 0 and 2 of the stream, and a math measure over both.
long_drk::LongDrk Version500File(bool damaged) {
  analysis_test::AnalysisImageBuilder image;
  image.Code(0, 1).Code(2, 2).Sequence({0, 2});
  image.Samples(300, [](size_t k) { return static_cast<uint16_t>(4000 + 10 * k); }).Header(1, 1, 14950);
  image.Samples(200, [](size_t k) { return static_cast<uint16_t>(500 + k); }).Header(1, 2, 9950);
  DrkFileBuilder file(500);
  Measure rpm;
  rpm.name = "RPM";
  rpm.unit = "";
  rpm.sensorCode = 77;
  rpm.filterFlags = 0x400;
  rpm.raw.assign(image.Received(0).size(), 0);
  Measure speed = rpm;
  speed.name = "Speed";
  speed.unit = "km/h";
  speed.sensorCode = 1;
  speed.rateCode = damaged ? 0 : 2;
  speed.raw.assign(image.Received(2).size(), 0);
  file.Add(rpm)
      .Add(speed)
      .Add(FormulaMeasure("Power", "RPM * Speed / 1000", 8))
      .Add(Lap{15000, 1, 1})
      .Add(Lap{10000, 2, 1});
  file.Tail(image.Build());
  long_drk::LongDrk out;
  out.drk = file.Build();
  out.fixes = Fixes(25000);
  out.summary = "version 500: rpm and speed at 10 Hz over 25 s, a math measure at 1000 Hz";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string path = argv[1], what = argv[2], side = argv[3];
  if (path.size() < 4 || (side != "sound" && side != "damaged")) return 2;
  const bool damaged = side == "damaged";
  long_drk::LongDrk file;
  if (what == "lap-duration" || what == "lap-reference") {
    file = SmallGpsFile(damaged, what == "lap-reference");
  } else if (what == "float-block") {
    file = SmallGpsFile(false);
    if (damaged) {
      PutAt<int16_t>(file.drk, 32 + 100, 0);
      PutAt<uint32_t>(file.drk, 32 + 92, 470u << 20);
    }
    RefreshDrkSums(file.drk.data(), file.drk.size());
  } else if (what == "math-rate") {
    file = SmallMathFile(damaged);
  } else if (what == "version-450" || what == "version-600" || what == "version-700") {
    file = SmallMathFile(damaged, static_cast<uint16_t>(std::stoi(what.substr(8))));
  } else if (what == "version-500") {
    file = Version500File(damaged);
  } else if (what == "math-own-rate") {
    file = SlowFileWithMath(damaged);
  } else if (what == "math-long") {
    file = long_drk::Build(40, 600, [](DrkFileBuilder& builder) { AddMathMeasures(builder.DeviceCode(48)); });
    // The odometer, the last measure, at 10 Hz.
    const size_t odometer = kFirstMeasure + 29 * (32 + 668 + 356);
    if (damaged) PutAt<int16_t>(file.drk, odometer + 70, 0);
    RefreshDrkSums(file.drk.data(), file.drk.size());
  } else if (what == "rate-less") {
    file = long_drk::Build(40);
    for (size_t m = 0; damaged && m < 30; ++m)
      PutAt<int16_t>(file.drk, kFirstMeasure + m * (32 + 668 + 356) + 70, 10);
    if (damaged) {
      // The 1000 Hz measure made the speed reference.
      PutAt<int16_t>(file.drk, kFirstMeasure + 64, 1);
      PutAt<int16_t>(file.drk, 32 + 118, 0);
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
