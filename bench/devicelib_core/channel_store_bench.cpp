// Run: devicelib_core_bench. Compare each mapped-store figure with its in-memory baseline of
// the same run; the ratio is what matters, not the absolute times.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/channels/parsed_channel.h"
#include "core/numeric/channel_transform.h"
#include "core/series/data_stream_slice.h"

namespace {

// A folder of its own for the work files, removed at exit (the channels delete their files).
struct BenchFolderHolder {
  BenchFolderHolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/devicelib-bench-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchFolderHolder() {
    if (!path.empty()) rmdir(path.c_str());
  }
  std::string path = "/tmp";
};

std::u16string BenchFolder() {
  static const BenchFolderHolder folder;
  return std::u16string(folder.path.begin(), folder.path.end());
}

void StoreAndCopyThroughMappedStore(benchmark::State& state) {
  const auto n = static_cast<uint64_t>(state.range(0));
  std::vector<double> times(n), values(n);
  for (auto _ : state) {
    CParsedChannel<float> channel("bench", 1, BenchFolder());
    for (uint64_t i = 0; i < n; ++i) channel.StoreValore(i * 1000, static_cast<float>(i & 1023));
    channel.CloseStore();
    benchmark::DoNotOptimize(channel.CopySamples(times.data(), values.data(), static_cast<int32_t>(n)));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void StoreAndCopyInMemoryBaseline(benchmark::State& state) {
  const auto n = static_cast<uint64_t>(state.range(0));
  std::vector<double> times(n), values(n);
  for (auto _ : state) {
    std::vector<TimeValuePair<float>> records;
    for (uint64_t i = 0; i < n; ++i) {
      if (!records.empty() && records.back().time >= i * 1000) continue;
      records.push_back(MakeTimeValuePair(i * 1000, static_cast<float>(i & 1023)));
    }
    for (uint64_t i = 0; i < records.size(); ++i) {
      times[i] = static_cast<double>(records[i].time) * 1e-6;
      values[i] = records[i].value;
    }
    benchmark::DoNotOptimize(times.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

SampleSeries<double> Wave(size_t n) {
  SampleSeries<double> series;
  for (size_t i = 0; i < n; ++i) series.Append(i * 100000, std::sin(0.01 * double(i)) + double(i % 7) * 0.01);
  series.UpdateExtremes();
  return series;
}

void PolyFitSmoothing(benchmark::State& state) {
  const SampleSeries<double> input = Wave(static_cast<size_t>(state.range(0)));
  DataStreamSlice<double> slice;
  slice.SetRange(input, input.FirstTime(), input.LastTime());
  CPolyFitParameters params(7, 4);
  const CPolyFitTransform smoother(&params);
  for (auto _ : state) {
    SampleSeries<double> out;
    smoother.Apply(slice, out);
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}

void PolyFitCopyBaseline(benchmark::State& state) {
  const SampleSeries<double> input = Wave(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    SampleSeries<double> out(input);
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}

}  // namespace

BENCHMARK(StoreAndCopyThroughMappedStore)->Arg(100000)->Arg(1000000);
BENCHMARK(StoreAndCopyInMemoryBaseline)->Arg(100000)->Arg(1000000);
BENCHMARK(PolyFitSmoothing)->Arg(10000);
BENCHMARK(PolyFitCopyBaseline)->Arg(10000);
