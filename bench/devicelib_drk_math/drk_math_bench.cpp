#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "parsers/drk/math/formula_engine.h"

namespace {

constexpr uint32_t kSamples = 10'000'000;

// Two measures at the math measure's period, as a file's measures usually are. With share off
// the source offers no samples in place, so every input is copied as a resampling does.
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
  const float* DirectSamples(int32_t i, int16_t, uint32_t n) const override {
    return share && n <= kSamples ? (i == 0 ? a : b).data() : nullptr;
  }
  std::vector<float> a, b;
  bool share = true;
};

BenchSource& Source() {
  static BenchSource source;
  return source;
}

MathMeasureTarget Target(std::vector<float>& out, int16_t periodMs) {
  MathMeasureTarget target;
  target.sampleCount = kSamples;
  target.periodMs = periodMs;
  target.rateHz = static_cast<int16_t>(1000 / periodMs);
  target.laps = {{0, 0xFFFFFFFFu}};
  target.output = out.data();
  return target;
}

void RunFormula(benchmark::State& state, const std::u16string& formula, int16_t periodMs, bool share) {
  std::vector<float> out(kSamples);
  const MathMeasureTarget target = Target(out, periodMs);
  Source().share = share;
  FormulaEngine engine;
  for (auto _ : state) {
    engine.Evaluate(formula, Source(), target);
    benchmark::DoNotOptimize(out.data());
  }
  Source().share = true;
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// The whole evaluation: tokenize, parse, gather the inputs, one pass.
void BM_InterpretedDrive(benchmark::State& state) {
  RunFormula(state, u"(1 - ((a - b) / a)) * 100", 10, true);
}

// The same with every input copied first, as inputs at another period are resampled.
void BM_InterpretedDriveCopiedInputs(benchmark::State& state) {
  RunFormula(state, u"(1 - ((a - b) / a)) * 100", 10, false);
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

// gear's three passes over 10 M samples, the evaluation whole (at 1 Hz input smoothing does
// nothing, so the passes are measured alone; the inputs are copied, as for every multi-pass
// formula).
void BM_InterpretedGear(benchmark::State& state) {
  RunFormula(state, u"gear(a,b,1,6)", 1000, true);
}

// One of gear's passes alone (range(0) = 0, 1, 2), the earlier passes run untimed.
void BM_GearPass(benchmark::State& state) {
  const auto timedPass = static_cast<int16_t>(state.range(0));
  FormulaEngine engine;
  const std::vector<std::u16string> names{u"a", u"b"};
  int32_t code = 0;
  engine.Compile(u"gear(a,b,1,6)", names, code);
  std::vector<float> out(kSamples);
  const MathMeasureTarget target = Target(out, 1000);
  std::vector<InputSlot> slots;
  PrepareInputs(engine.Parser().Code(), engine.Parser().CodeLength(), Source(), target, slots);
  CInterpreter& interpreter = engine.Interpreter();
  interpreter.Load(engine.Parser().Code(), engine.Parser().CodeLength());
  interpreter.SetPeriod(1.0f);
  auto pass = [&](int16_t p) {
    interpreter.ResetState(p == 0);
    for (uint32_t i = 0; i < kSamples; i += CInterpreter::kBlock)
      interpreter.Run(p, slots, i, std::min(CInterpreter::kBlock, kSamples - i), out.data() + i);
  };
  for (auto _ : state) {
    state.PauseTiming();
    for (int16_t p = 0; p < timedPass; ++p) {
      pass(p);
      if (p == 1) interpreter.ComputeGearRatios();
    }
    state.ResumeTiming();
    pass(timedPass);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// The baseline of gear's passes: the same per-sample arithmetic compiled (ratio; range; bin and
// count; gear from ten centres), with evenly spread centres standing in for the learned ones,
// whose choice costs nothing per sample.
void BM_CompiledGearPass(benchmark::State& state) {
  const BenchSource& s = Source();
  const auto timedPass = state.range(0);
  std::vector<float> out(kSamples);
  std::vector<uint32_t> histogram(50);
  float lowest = 1e20f, highest = -1e20f;
  float centres[10];
  if (timedPass > 0) {
    // The range pass 0 learns from these inputs.
    lowest = 0.0f;
    highest = 0.2f;
  }
  auto ratio = [&](uint32_t k) { return s.a[k] > 1500.0f && s.b[k] > 7.0f ? s.b[k] / s.a[k] : 0.0f; };
  for (auto _ : state) {
    if (timedPass == 0) {
      for (uint32_t k = 0; k < kSamples; ++k) {
        const float r = ratio(k);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        out[k] = r;
      }
    } else if (timedPass == 1) {
      for (uint32_t k = 0; k < kSamples; ++k) {
        const float r = ratio(k);
        const float bin = (r - lowest) / (highest - lowest) * 50.0f;
        if (bin >= 0.0f && bin < 50.0f) ++histogram[static_cast<size_t>(bin)];
        out[k] = r;
      }
    } else {
      for (int j = 0; j < 10; ++j) centres[j] = lowest + (highest - lowest) * (j * 5 + 0.5f) / 50.0f;
      for (uint32_t k = 0; k < kSamples; ++k) {
        const float r = ratio(k);
        int i = 0;
        while (i < 5 && r >= (centres[i] + centres[i + 1]) / 2.0f) ++i;
        out[k] = static_cast<float>(1 + i);
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(histogram.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

}  // namespace

BENCHMARK(BM_InterpretedDrive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpretedDriveCopiedInputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledDrive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpretedGear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GearPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledGearPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
