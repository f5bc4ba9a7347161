// A version-600 file of two 5-minute runs (engine speed, boost, throttle at 100 Hz) loaded
// with "FIA.txt" and its table, "FMI-limiter.txt" and "Exporter.txt" (two channels at 50 Hz)
// in the library folder, against the same load with an empty library folder.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"

namespace fs = std::filesystem;
using namespace drk_test;

namespace {

constexpr size_t kRunSamples = 30000;  // 5 minutes at 100 Hz

// The three measures share this header and differ only in name and samples, so all of them have
// the same rate code.
Measure Stored(const std::string& name, const std::vector<int16_t>& raw) {
  Measure m;
  m.name = name;
  m.unit = "u";
  m.sensorCode = 7;
  m.rateCode = 5;
  m.filterFlags = 0x400;
  m.raw = raw;
  return m;
}

// Builds the whole fixture on disk in its constructor and removes it in its destructor, so the
// database and files exist before any load is timed.
struct Folders {
  Folders() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string
    // that ends with them.
    std::string pattern = (fs::temp_directory_path() / "drk-post-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    fs::create_directories(root + "/with");
    fs::create_directories(root + "/without");
    fs::create_directories(root + "/data");
    std::vector<int16_t> rpm, boost, throttle;
    // Both runs are filled as one continuous series of 60000 samples; the phase does not restart
    // at the second run.
    for (size_t k = 0; k < 2 * kRunSamples; ++k) {
      const float phase = static_cast<float>(k) * 0.002f;
      // Stays between 2500 and 9500, so it fits int16_t and crosses the limiter value of 9000
      // written below.
      rpm.push_back(static_cast<int16_t>(6000 + 3500 * std::sin(phase)));
      boost.push_back(static_cast<int16_t>(1600 + 600 * std::sin(phase + 0.3f)));
      throttle.push_back(static_cast<int16_t>(60 + 40 * std::sin(phase * 1.7f)));
    }
    DrkFileBuilder file(600);
    file.Texts("Kart", "Track", "R1");
    file.Add(Stored("Engine", rpm)).Add(Stored("Boost", boost)).Add(Stored("Throttle", throttle));
    // The lap time is in milliseconds: 30000 samples of 10 ms each give 300000, or 5 minutes.
    file.Add(Lap{static_cast<uint32_t>(kRunSamples * 10), 1, 1, 0, kRunSamples});
    file.Add(Lap{static_cast<uint32_t>(kRunSamples * 10), 1, 2, 0, kRunSamples});
    file.Run(1).Run(2);
    drk = root + "/data/bench.drk";
    DrkFileBuilder::WriteBytes(drk, file.Build());
    Write("with/FIA.txt",
          "BarometricPressure=0.98\r\nPboost=Boost\r\nRPM=Engine\r\nThrottle=Throttle\r\nMaxPboost=boost."
          "txt\r\n");
    Write("with/boost.txt", "2000=1.2\r\n5000=1.6\r\n9000=1.9\r\n");
    Write("with/FMI-limiter.txt", "{\r\nid=0\r\nlimiter=9000\r\n}\r\n");
    Write("with/Exporter.txt", "frq=50\r\nch=Engine\r\nch=Boost\r\n");
    database.Build();
  }
  ~Folders() {
    // With an error code, a failed removal does not throw a filesystem error out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps each \r\n as written, and the temporary stream is closed when the
    // statement ends.
    std::ofstream(root + "/" + name, std::ios::binary) << text;
  }
  std::string root;
  std::string drk;
  CDBSensori database;
};

Folders& Shared() {
  // Built on the first call, which Load makes before its timing loop, then reused by both
  // benchmarks.
  static Folders folders;
  return folders;
}

void Load(benchmark::State& state, const char* library) {
  Folders& f = Shared();
  CSensori sensors(&f.database);
  const std::u16string folder = fs::path(f.root + "/" + library).u16string();
  const std::u16string path = fs::path(f.drk).u16string();
  for (auto _ : state) {
    // A new object for each iteration, so its construction and destruction are timed along with
    // the load.
    CDRK drk(folder, fs::path(f.root + "/data/").u16string(), nullptr, &sensors, nullptr, -1);
    // Starting from -1 means a load that never sets the code is reported as failed.
    int code = -1;
    drk.ReadDrackFile(path, 1, 1, 0, code, nullptr, -1);
    if (code != 0) state.SkipWithError("the file did not load");
    benchmark::DoNotOptimize(drk.MeasureCount());
  }
}

void BM_LoadWithoutTriggerFiles(benchmark::State& state) {
  Load(state, "without");
}
void BM_LoadWithThreeTriggerFiles(benchmark::State& state) {
  Load(state, "with");
}

}  // namespace

BENCHMARK(BM_LoadWithoutTriggerFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithThreeTriggerFiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
