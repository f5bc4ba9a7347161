// Run: devicelib_gps_bench. Each ComputeChannels figure is compared with the copy pass of the same
// fix rate and length in the same run: the ratio is what matters, not the absolute times. The
// per_fix counter is the time per fix; it stays flat from one hour to four when the work grows
// linearly with the fixes.
// The processing splits long series into ranges on the cores; the OneThread sides hold it to one
// range, and CopyFixesIntoArraysOnCores copies on the same ranges and threads, so that each
// processing figure has a copy of its own set-up to be held against.
//   Fresh: a new source, so the per-fix series and the smoothed accelerations are built first
//          (what the first get_GPS_channels_count of a file costs).
//   Resample: the series already built; only the grid is filled.
//   RequiredTranscendentals: the transcendental calls whose results the channels carry and that
//          no restructuring can drop or share (each fix's geodetic position, heading and slope,
//          each grid point's turn angle), on the fixes' own values and with nothing stored: what
//          bounds the processing from below, next to the copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/process/parallel_each.h"
#include "gps/fix_series.h"
#include "gps/gps_samples.h"
#include "gps/tests/support/tracks.h"
#include "gps/work_ranges.h"

namespace {

constexpr uint64_t kPeriodUs = 100000;

// Hours of fixes at the interval, built once per length and rate.
const std::vector<GpsFixRecord>& Fixes(const benchmark::State& state) {
  static std::map<std::pair<int64_t, int64_t>, std::vector<GpsFixRecord>> built;
  const int64_t intervalMs = state.range(0), hours = state.range(1);
  auto& fixes = built[{intervalMs, hours}];
  if (fixes.empty())
    fixes =
        Circle(static_cast<size_t>(hours * 3600000 / intervalMs), static_cast<uint32_t>(intervalMs), 50, 20);
  return fixes;
}

void CountPerFix(benchmark::State& state, size_t fixes) {
  state.counters["per_fix"] =
      benchmark::Counter(static_cast<double>(fixes),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
  const auto& fixes = Fixes(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto source = FedSource(fixes);
    state.ResumeTiming();
    Run(*source);
  }
  CountPerFix(state, fixes.size());
}

void ComputeChannelsFreshOneThread(benchmark::State& state) {
  SetGpsRangeCountForTesting(1);
  ComputeChannelsFresh(state);
  SetGpsRangeCountForTesting(0);
}

void ComputeChannelsResample(benchmark::State& state) {
  auto source = FedSource(Fixes(state));
  source->ComputeDerivedSeries();
  for (auto _ : state) Run(*source);
  CountPerFix(state, source->AcceptedFixes().size());
}

// Fix i's fields, as the copy writes them.
struct CopiedFix {
  uint64_t time;
  float floats[11];
  double doubles[2];
};

CopiedFix Copied(const GpsFixRecord& fix) {
  return {uint64_t{fix.LoggerTimeMs()} * 1000,
          {float(fix.EcefVxCms() * 0.01), float(fix.NumSv()), float(fix.EcefVyCms() * 0.01),
           float(fix.EcefVzCms() * 0.01), float(fix.FTowNs()), float(fix.ITowMs()), float(fix.GpsWeek()),
           float(fix.EcefZCm() * 0.01), float(fix.PAccCm() * 0.01), float(fix.SAccCms() * 0.01),
           float(fix.PDop())},
          {fix.EcefXCm() * 0.01, fix.EcefYCm() * 0.01}};
}

// The baseline: each fix's fields straight into 13 value arrays and the time list.
void CopyFixesIntoArrays(benchmark::State& state) {
  auto source = FedSource(Fixes(state));
  const auto& fixes = source->AcceptedFixes();
  for (auto _ : state) {
    std::vector<std::vector<float>> floats(11);
    std::vector<std::vector<double>> doubles(2);
    std::vector<uint64_t> times;
    times.reserve(fixes.size());
    for (auto& v : floats) v.reserve(fixes.size());
    for (auto& v : doubles) v.reserve(fixes.size());
    for (const auto& fix : fixes) {
      const CopiedFix copied = Copied(fix);
      times.push_back(copied.time);
      for (size_t c = 0; c < 11; ++c) floats[c].push_back(copied.floats[c]);
      for (size_t c = 0; c < 2; ++c) doubles[c].push_back(copied.doubles[c]);
    }
    benchmark::DoNotOptimize(floats.data());
    benchmark::DoNotOptimize(times.data());
  }
  CountPerFix(state, fixes.size());
}

// The same copy on the ranges and threads the processing splits the fixes into: the arrays sized
// first, as the processing sizes its outputs (one array per worker from as many fixes on as its
// series are), then each range's part written by its thread.
void CopyFixesIntoArraysOnCores(benchmark::State& state) {
  auto source = FedSource(Fixes(state));
  const auto& fixes = source->AcceptedFixes();
  const RangeSplit split = SplitIntoRanges(fixes.size());
  for (auto _ : state) {
    const size_t n = fixes.size();
    std::vector<std::vector<float>> floats(11);
    std::vector<std::vector<double>> doubles(2);
    std::vector<uint64_t> times;
    std::vector<std::function<void()>> sizes;
    for (auto& v : floats) sizes.emplace_back([&v, n] { v.assign(n, 0.0f); });
    for (auto& v : doubles) sizes.emplace_back([&v, n] { v.assign(n, 0.0); });
    sizes.emplace_back([&times, n] { times.assign(n, 0); });
    if (n < GpsFixSeries::kFixesPerSizingWorker) {
      for (const auto& size : sizes) size();
    } else {
      ParallelEach(sizes, [](const std::function<void()>& size) { size(); });
    }
    ForEachRange(split, [&](const WorkRange& range) {
      for (size_t i = range.begin; i < range.end; ++i) {
        const CopiedFix copied = Copied(fixes[i]);
        times[i] = copied.time;
        for (size_t c = 0; c < 11; ++c) floats[c][i] = copied.floats[c];
        for (size_t c = 0; c < 2; ++c) doubles[c][i] = copied.doubles[c];
      }
    });
    benchmark::DoNotOptimize(floats.data());
    benchmark::DoNotOptimize(times.data());
  }
  state.counters["threads"] = static_cast<double>(split.threads);
  CountPerFix(state, fixes.size());
}

// Per fix: EcefToGeodeticFast (an atan2, an atan, four square roots), the heading's acos and the
// slope's atan2; per step of the fix-rate grid: the acos of the turn between two velocities.
void RequiredTranscendentals(benchmark::State& state) {
  auto source = FedSource(Fixes(state));
  source->ComputeDerivedSeries();
  const GpsFixSeries& s = source->Series();
  const size_t n = s.fixTimesUs.size();
  for (auto _ : state) {
    double sum = 0;
    for (size_t k = 0; k < n; ++k) {
      const Vec3& p = s.ecefPositionsM[k];
      const GeodeticPosition g = EcefToGeodeticFast(p.x, p.y, p.z);
      const Vec3& v = s.enuVelocitiesMps[k];
      const double h = s.fixDynamics[k].horizontalSpeed;
      sum += g.latitude + g.longitude + g.height + HeadingFromVelocityAndSpeed(v.x, v.y, h) +
             SlopeFromVerticalAndSpeed(v.z, h);
      if (k > 0) {
        const Vec3& w = s.enuVelocitiesMps[k - 1];
        const double product = std::sqrt(w.x * w.x + w.y * w.y) * h;
        if (product > 1) sum += std::acos(std::min(product, w.x * v.x + w.y * v.y) / product);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  CountPerFix(state, n);
}

void RatesAndLengths(benchmark::internal::Benchmark* b) {
  b->ArgNames({"interval_ms", "hours"});
  for (int64_t interval : {100, 40})
    for (int64_t hours : {1, 2, 4}) b->Args({interval, hours});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

// Arguments: the fix interval in ms (100: 10 Hz, 40: 25 Hz) and the hours of fixes.
BENCHMARK(CopyFixesIntoArrays)->Apply(RatesAndLengths);
BENCHMARK(CopyFixesIntoArraysOnCores)->Apply(RatesAndLengths)->UseRealTime();
BENCHMARK(ComputeChannelsResample)->Apply(RatesAndLengths)->UseRealTime();
BENCHMARK(ComputeChannelsFresh)->Apply(RatesAndLengths)->UseRealTime();
BENCHMARK(ComputeChannelsFreshOneThread)->Apply(RatesAndLengths);
BENCHMARK(RequiredTranscendentals)->Apply(RatesAndLengths);
