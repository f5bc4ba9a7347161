#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "parsers/drk/math/formula_engine.h"

namespace {

constexpr uint32_t kSamples = 10'000'000;

class BenchSource : public MathMeasureSource {
 public:
  BenchSource() : a(kSamples), b(kSamples) {
    for (uint32_t k = 0; k < kSamples; ++k) {
      a[k] = 2000.0f + static_cast<float>(k % 9000);
      b[k] = 10.0f + static_cast<float>(k % 250) * 0.8f;
    }
  }
  int32_t MeasureCount() const override { return 2; }
  std::u16string MeasureName(int32_t i) const override { return i == 0 ? u"a" : u"b"; }
  void Resample(int32_t i, int16_t, float* out, uint32_t n) const override {
    const auto& s = i == 0 ? a : b;
    std::copy(s.begin(), s.begin() + n, out);
  }
  std::vector<float> a, b;
};

const BenchSource& Source() {
  static const BenchSource source;
  return source;
}

void RunFormula(benchmark::State& state, const std::u16string& formula, int16_t periodMs) {
  std::vector<float> out(kSamples);
  MathMeasureTarget target;
  target.sampleCount = kSamples;
  target.periodMs = periodMs;
  target.rateHz = static_cast<int16_t>(1000 / periodMs);
  target.laps = {{0, 0xFFFFFFFFu}};
  target.output = out.data();
  FormulaEngine engine;
  for (auto _ : state) {
    engine.Evaluate(formula, Source(), target);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_InterpretedDrive(benchmark::State& state) {
  RunFormula(state, u"(1 - ((a - b) / a)) * 100", 10);
}

// The baseline: the same arithmetic compiled, with the interpreter's division rule.
void BM_CompiledDrive(benchmark::State& state) {
  const BenchSource& s = Source();
  std::vector<float> out(kSamples);
  for (auto _ : state) {
    for (uint32_t k = 0; k < kSamples; ++k) {
      const float a = s.a[k];
      const float d = a == 0.0f ? 0.0f : (a - s.b[k]) / a;
      out[k] = (1.0f - d) * 100.0f;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// Three passes over 10 M samples (input smoothing at 1 Hz does nothing, so the passes are
// measured alone).
void BM_InterpretedGear(benchmark::State& state) {
  RunFormula(state, u"gear(a,b,1,6)", 1000);
}

}  // namespace

BENCHMARK(BM_InterpretedDrive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledDrive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpretedGear)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
