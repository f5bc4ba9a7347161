// libFuzzer target over the formula machinery: the first bytes give the samples of three
// measures, the rest is a formula field (UTF-8, cut at 256 bytes or its first NUL); it is
// tokenized, parsed and evaluated over 64 samples. The sanitizers judge.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/encoding.h"
#include "parsers/drk/math/formula_engine.h"
#include "parsers/drk/math/sample_routines.h"

namespace {

constexpr uint32_t kSamples = 64;

class FuzzSource : public MathMeasureSource {
 public:
  std::vector<std::vector<float>> series;
  std::vector<std::u16string> names{u"RPM", u"Speed #1", u"Gyro"};
  int32_t MeasureCount() const override { return static_cast<int32_t>(names.size()); }
  std::u16string MeasureName(int32_t i) const override { return names[static_cast<size_t>(i)]; }
  void Resample(int32_t i, int16_t periodMs, float* out, uint32_t n) const override {
    const auto& s = series[static_cast<size_t>(i)];
    ResampleSeries(s.data(), static_cast<uint32_t>(s.size()), 20, 0, periodMs, out, n);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t pos = 0;
  FuzzSource source;
  for (int m = 0; m < 3; ++m) {
    std::vector<float> s(kSamples);
    for (uint32_t k = 0; k < kSamples; ++k) {
      const uint8_t b = pos < size ? data[pos] : 0;
      ++pos;
      s[k] = static_cast<float>(static_cast<int8_t>(b)) * 100.0f;
    }
    source.series.push_back(std::move(s));
  }
  const size_t rest = pos < size ? size - pos : 0;
  const char* text = rest ? reinterpret_cast<const char*>(data + pos) : "";
  const std::string formula(text, strnlen(text, rest < 256 ? rest : 256));
  std::vector<float> out(kSamples, 0.0f);
  MathMeasureTarget target;
  target.sampleCount = kSamples;
  target.periodMs = 20;
  target.rateHz = 50;
  target.laps = {{0, 300}, {300, 400}, {700, 600}};
  target.output = out.data();
  target.speedFactor = 3.6f;
  FormulaEngine engine;
  engine.Evaluate(Utf8ToWStr(formula), source, target);
  return 0;
}
