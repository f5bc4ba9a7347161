// Run: devicelib_gps_bench. Each ComputeChannels figure is compared with the copy pass of the same
// fix rate in the same run: the ratio is what matters, not the absolute times.
//   Fresh: a new source, so the per-fix series and the smoothed accelerations are built first
//          (what the first get_GPS_channels_count of a file costs).
//   Resample: the series already built; only the grid is filled.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gps/tests/support/tracks.h"

namespace {

constexpr uint64_t kPeriodUs = 100000;

const std::vector<GpsFixRecord>& HourOfFixes(uint32_t intervalMs) {
  static std::vector<GpsFixRecord> tenHz = Circle(3600000 / 100, 100, 50, 20);
  static std::vector<GpsFixRecord> twentyFiveHz = Circle(3600000 / 40, 40, 50, 20);
  return intervalMs == 100 ? tenHz : twentyFiveHz;
}

std::unique_ptr<CNavSolSamples> FedSource(const std::vector<GpsFixRecord>& fixes) {
  auto source = std::make_unique<CNavSolSamples>();
  Feed(*source, fixes);
  return source;
}

void Run(CNavSolSamples& source) {
  std::vector<GpsFloatChannel> floats;
  std::vector<GpsDoubleChannel> doubles;
  std::vector<uint64_t> times;
  source.ComputeChannels(kPeriodUs, 0, 0, floats, doubles, times);
  benchmark::DoNotOptimize(floats.data());
  benchmark::DoNotOptimize(times.data());
}

void ComputeChannelsFresh(benchmark::State& state) {
  const auto& fixes = HourOfFixes(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto source = FedSource(fixes);
    state.ResumeTiming();
    Run(*source);
  }
}

void ComputeChannelsResample(benchmark::State& state) {
  auto source = FedSource(HourOfFixes(static_cast<uint32_t>(state.range(0))));
  source->ComputeDerivedSeries();
  for (auto _ : state) Run(*source);
}

// The baseline: each fix's fields straight into 13 value arrays and the time list.
void CopyFixesIntoArrays(benchmark::State& state) {
  auto source = FedSource(HourOfFixes(static_cast<uint32_t>(state.range(0))));
  const auto& fixes = source->AcceptedFixes();
  for (auto _ : state) {
    std::vector<std::vector<float>> floats(11);
    std::vector<std::vector<double>> doubles(2);
    std::vector<uint64_t> times;
    times.reserve(fixes.size());
    for (auto& v : floats) v.reserve(fixes.size());
    for (auto& v : doubles) v.reserve(fixes.size());
    for (const auto& fix : fixes) {
      times.push_back(uint64_t{fix.LoggerTimeMs()} * 1000);
      const float values[11] = {float(fix.EcefVxCms() * 0.01),
                                float(fix.NumSv()),
                                float(fix.EcefVyCms() * 0.01),
                                float(fix.EcefVzCms() * 0.01),
                                float(fix.FTowNs()),
                                float(fix.ITowMs()),
                                float(fix.GpsWeek()),
                                float(fix.EcefZCm() * 0.01),
                                float(fix.PAccCm() * 0.01),
                                float(fix.SAccCms() * 0.01),
                                float(fix.PDop())};
      for (size_t c = 0; c < 11; ++c) floats[c].push_back(values[c]);
      doubles[0].push_back(fix.EcefXCm() * 0.01);
      doubles[1].push_back(fix.EcefYCm() * 0.01);
    }
    benchmark::DoNotOptimize(floats.data());
    benchmark::DoNotOptimize(times.data());
  }
}

}  // namespace

// Arguments: the fix interval in ms (100: 10 Hz, 40: 25 Hz), one hour of fixes each.
BENCHMARK(CopyFixesIntoArrays)->Arg(100)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ComputeChannelsResample)->Arg(100)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ComputeChannelsFresh)->Arg(100)->Arg(40)->Unit(benchmark::kMillisecond);
