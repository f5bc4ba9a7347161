#pragma once
// Measures held in vectors, all at one period, for evaluating formulas without a file.
#include <cmath>
#include <string>
#include <vector>

#include "parsers/drk/math/formula_engine.h"
#include "parsers/drk/math/sample_routines.h"

struct VectorMeasure {
  std::u16string name;
  std::vector<float> samples;
  int16_t periodMs = 100;
};

class VectorSource : public MathMeasureSource {
 public:
  std::vector<VectorMeasure> measures;
  bool share = true;  // offer the samples in place where they need no resampling
  int32_t MeasureCount() const override { return static_cast<int32_t>(measures.size()); }
  std::u16string MeasureName(int32_t i) const override { return measures[i].name; }
  void Resample(int32_t i, int16_t periodMs, float* out, uint32_t n) const override {
    const auto& m = measures[i];
    ResampleSeries(m.samples.data(), static_cast<uint32_t>(m.samples.size()), m.periodMs, 0, periodMs, out,
                   n);
  }
  const float* DirectSamples(int32_t i, int16_t periodMs, uint32_t n) const override {
    const auto& m = measures[i];
    return share && m.periodMs == periodMs && m.samples.size() >= n ? m.samples.data() : nullptr;
  }
};

struct Evaluation {
  bool evaluated = false;
  std::vector<float> out;
};

// Evaluates formula into n samples at periodMs (starting from `fill`), one lap over everything
// unless laps are given.
inline Evaluation EvaluateFormula(const std::u16string& formula, const VectorSource& source, uint32_t n,
                                  int16_t periodMs = 100, std::vector<MathLapSpan> laps = {{0, 1000000}},
                                  float fill = 0.0f, float speedFactor = 3.6f) {
  Evaluation e;
  e.out.assign(n, fill);
  MathMeasureTarget target;
  target.sampleCount = n;
  target.periodMs = periodMs;
  target.rateHz = static_cast<int16_t>(periodMs > 0 ? 1000 / periodMs : 0);
  target.laps = std::move(laps);
  target.output = e.out.data();
  target.speedFactor = speedFactor;
  FormulaEngine engine;
  e.evaluated = engine.Evaluate(formula, source, target);
  return e;
}
