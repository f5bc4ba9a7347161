// Raw-sample conversion of 10 M samples per type class against a plain scale-and-offset loop
// over the same samples; at the end the ratio of each class to that baseline is printed
// (goals: linear types within 1.2 times, calibration tables within 4 times).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "parsers/drk/sensors/raw_conversion.h"

namespace {

constexpr uint32_t kSamples = 10'000'000;
constexpr float kScale = 1.8f;
constexpr float kOffset = 32.0f;

std::vector<int16_t> Samples(int lo, int hi) {
  std::mt19937 rng(33);
  std::uniform_int_distribution<int> d(lo, hi);
  std::vector<int16_t> v(kSamples);
  for (int16_t& s : v) s = static_cast<int16_t>(d(rng));
  return v;
}

// Gear samples near the calibration points, with noise and no-data values now and then.
std::vector<int16_t> GearSamples() {
  std::mt19937 rng(34);
  std::uniform_int_distribution<int> gear(0, 5);
  std::normal_distribution<float> noise(0.0f, 60.0f);
  std::vector<int16_t> v(kSamples);
  for (uint32_t i = 0; i < kSamples; ++i) v[i] = static_cast<int16_t>(500 * (1 + gear(rng)) + noise(rng));
  return v;
}

const std::vector<int16_t>& Raw(int16_t type) {
  static std::map<int16_t, std::vector<int16_t>> raw;
  auto it = raw.find(type);
  if (it == raw.end()) {
    std::vector<int16_t> v = type == 99   ? GearSamples()
                             : type == 83 ? Samples(200, 2800)
                                          : Samples(-12288, 32767);
    it = raw.emplace(type, std::move(v)).first;
  }
  return it->second;
}

std::array<float, 5> Params(int16_t type) {
  if (type == 99) {
    const uint16_t points[10] = {500, 1000, 1500, 2000, 2500, 3000, 9000, 9000, 9000, 9000};
    std::array<float, 5> p{};
    std::memcpy(p.data(), points, sizeof points);
    return p;
  }
  if (type == 86) return {1.0f, 0.5f, 0.001f, 1e-6f, 1e-9f};
  return {0.01f, 0.0f, 0.0f, 0.0f, 0.0f};
}

void BM_PlainScaleAndOffset(benchmark::State& state, int type) {
  const auto& raw = Raw(static_cast<int16_t>(type));
  std::vector<float> out(kSamples);
  for (auto _ : state) {
    const int16_t* r = raw.data();
    float* o = out.data();
    for (uint32_t i = 0; i < kSamples; ++i) o[i] = static_cast<float>(r[i]) * kScale + kOffset;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_ConvertSensorSamples(benchmark::State& state, int typeCode) {
  const auto type = static_cast<int16_t>(typeCode);
  const auto& raw = Raw(type);
  const auto params = Params(type);
  std::vector<float> out(kSamples);
  uint8_t unknown = 0;
  for (auto _ : state) {
    ConvertSensorSamples(nullptr, type, raw.data(), out.data(), params, kSamples, unknown, kScale, kOffset,
                         0);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// Prints what the console reporter prints, then for each class its time over its baseline's, the
// least of the repetitions and their median.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratio to the plain scale-and-offset loop over the same samples (least, median):\n");
    for (const char* name : {"70 (linear)", "83 (table)", "86 (polynomial)", "99 (gear with hold)"}) {
      const std::string arg = std::string(name).substr(0, 2);
      auto base = times_["PlainScaleAndOffset/" + arg];
      auto conv = times_["ConvertSensorSamples/" + arg];
      if (base.empty() || conv.empty()) continue;
      std::sort(base.begin(), base.end());
      std::sort(conv.begin(), conv.end());
      std::printf("  type %-20s %.2f  %.2f\n", name, conv.front() / base.front(),
                  conv[conv.size() / 2] / base[base.size() / 2]);
    }
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Each class right after its baseline over the same samples, five times each.
  for (int type : {70, 83, 86, 99}) {
    const std::string arg = "/" + std::to_string(type);
    benchmark::RegisterBenchmark(("PlainScaleAndOffset" + arg).c_str(), BM_PlainScaleAndOffset, type)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(("ConvertSensorSamples" + arg).c_str(), BM_ConvertSensorSamples, type)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
