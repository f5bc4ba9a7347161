// The math-channel manager's evaluation of one math measure of a loaded file.
#include <cstring>

#include "foundation/text/encoding.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/math_definition.h"
#include "parsers/drk/math/drk_math_channel.h"
#include "parsers/drk/math/formula_engine.h"
#include "parsers/drk/math/sample_routines.h"
#include "units/units_manager.h"

namespace {

std::string FieldText(const uint8_t* field, size_t size) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, size));
}

// Lets the formula engine read a loaded file's measures by index. It holds only a reference, so
// the file must outlive it.
class DrkMeasureSource : public MathMeasureSource {
 public:
  explicit DrkMeasureSource(CDRK& file) : file_(file) {}
  int32_t MeasureCount() const override { return file_.MeasureCount(); }
  std::u16string MeasureName(int32_t index) const override {
    return Utf8ToWStr(FieldText(file_.Measure(index) + drk::measure::kName, drk::measure::kNameSize));
  }
  void Resample(int32_t index, int16_t periodMs, float* out, uint32_t n) const override {
    ResampleMeasure(file_, index, 0, periodMs, out, n);
  }
  // Offers the measure's own samples without a copy, but only when the period matches exactly and
  // at least n samples exist. A 10 ms measure with 500 samples, asked for 600 at 10 ms, gives
  // null.
  const float* DirectSamples(int32_t index, int16_t periodMs, uint32_t n) const override {
    // A period of zero or less is refused first, so it cannot count as a match with an equally
    // invalid measure.
    if (index < 0 || index >= file_.MeasureCount() || periodMs <= 0) return nullptr;
    if (file_.Info(index).periodMs != periodMs || file_.SampleCount(index) < n) return nullptr;
    return file_.Samples(index);
  }

 private:
  CDRK& file_;
};

}  // namespace

void ResampleMeasure(CDRK& file, int32_t index, uint32_t first, int16_t periodMs, float* out, uint32_t n) {
  if (index < 0 || index >= file.MeasureCount()) {
    // An unknown index is passed on as an empty series, so ResampleSeries alone decides what out
    // receives.
    ResampleSeries(nullptr, 0, 0, 0, periodMs, out, n);
    return;
  }
  ResampleSeries(file.Samples(index), file.SampleCount(index), file.Info(index).periodMs, first, periodMs,
                 out, n);
}

// Collects what the engine needs about the measure, namely formula text, timing, laps and unit
// factors, and lets it write the results. An index out of range returns false before anything is
// read.
bool CDRKGestMathChan::EvaluateChannel(CDRK& file, int32_t index) {
  if (index < 0 || index >= file.MeasureCount()) return false;
  const std::u16string formula =
      Utf8ToWStr(FieldText(file.Measure(index) + drk::measure::kFormula, drk::measure::kTextSize));
  MathMeasureTarget target;
  // Without a sample block the count is zero, so a null output never comes with a length to fill.
  target.sampleCount = file.Samples(index) ? file.SampleCount(index) : 0;
  target.periodMs = file.Info(index).periodMs;
  target.rateHz = file.Info(index).rateHz;
  // The output is the measure's own sample block, so results land in the file object without a
  // later copy.
  target.output = file.Samples(index);
  // Laps are passed in file order, each as its start and duration rather than start and end.
  for (int32_t i = 0; i < file.LapCount(); ++i) {
    target.laps.push_back({drk::Load<uint32_t>(file.Lap(i), drk::lap::kStart),
                           drk::Load<uint32_t>(file.Lap(i), drk::lap::kDuration)});
  }
  CUserUnitsOfMeasureMgr& units = CUserUnitsOfMeasureMgr::Instance();
  target.speedFactor = *units.GetSpeedFactor();
  target.distanceUnitLength = *units.GetDistanceFactor();
  FormulaEngine engine;
  return engine.Evaluate(formula, DrkMeasureSource(file), target);
}
