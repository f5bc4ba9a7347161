// The boost-limit evaluation of one run: settings, inputs, the boost series and its filter,
// the table and the scaler, then the per-sample evaluation and the run's output block.
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/numeric/scalers.h"
#include "foundation/text/encoding.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/post_processing/boost_evaluation.h"
#include "parsers/drk/post_processing/boost_filters.h"
#include "parsers/drk/post_processing/boost_table.h"
#include "parsers/drk/post_processing/output_text.h"
#include "parsers/drk/post_processing/post_processing.h"
#include "parsers/drk/post_processing/settings_files.h"
#include "parsers/drk/post_processing/settings_text.h"

namespace drk_post {

namespace {

// These texts go into a run's output block through FiaBlock::Line. The RPM, Pboost and Throttle
// keys they quote are also the list names passed to FindCandidate, so change both together.
constexpr const char* kNoRpm =
    "Can't find any RPM channel, please edit file FIA.txt and add a line with correct RPM channel name "
    "'RPM=CorrectName'";
constexpr const char* kNoPboost =
    "Can't find any Pboost channel, please edit file FIA.txt and add a line with correct Pboost channel name "
    "'Pboost=CorrectName'";
constexpr const char* kNoThrottle =
    "Can't find any Throttle channel, please edit file FIA.txt and add a line with correct Throttle channel "
    "name 'Throttle=CorrectName'";
constexpr const char* kNoPressure =
    "Can't find any Barometric Pressure value, please edit file FIA.txt and add a line with "
    "'BarometricPressure=Value'";
constexpr const char* kCorrectionDisabled =
    "MaxPboost correction is disabled. To enable it, please edit file FIA.txt and add a line with correct "
    "file name 'MaxPboost=CorrectFileName.txt'";
constexpr const char* kBadPressure =
    "Can't interpret Barometric Pressure value, please edit file FIA.txt and add a line with "
    "'BarometricPressure=CorrectValue'";
constexpr const char* kCheckFiaLine =
    "Please doublecheck the file FIA.txt has a line with 'MaxPboost=CorrectFileName.txt',";
constexpr const char* kCheckTableFile = "or that the file 'CorrectFileName.txt' is truly existing.";
constexpr const char* kNoOutput =
    "No output requested, to see computation step values please edit file FIA.txt and add a line with "
    "'output=1'";

// Collects the output of one run, a heading and then tab-indented lines, and hands it over in a
// single Write. A block without any Line is valid and leaves just the heading.
class FiaBlock {
 public:
  FiaBlock(const CDRK& file, const RunWindow& run) : text_(RunLine(run.number, file.GetFilePath())) {}
  FiaBlock& Line(const std::string& message) {
    text_ += '\t';
    text_ += message;
    text_ += kLineEnd;
    return *this;
  }
  void Write(BlockFileWriter& output) const { output.Write(text_); }

 private:
  std::string text_;
};

// The lowest measure index whose name is one of the candidates.
int32_t FindCandidate(const CDRK& file, const FiaSettings& settings, const char* list) {
  const auto it = settings.candidates.find(list);
  if (it == settings.candidates.end()) return -1;
  for (int32_t i = 0; i < file.MeasureCount(); ++i) {
    const std::string name = MeasureName(file, i);
    // Measures form the outer loop, so the order of the candidates has no say: if the second
    // candidate is measure 3 and the first is measure 7, the result is 3.
    for (const std::string& candidate : it->second)
      if (candidate == name) return i;
  }
  return -1;
}

// A tuning text read from -10; kept only when it passes its bound and is finite.
template <typename Accept>
float Tuning(const std::string& text, float fallback, Accept accept) {
  if (text.empty()) return fallback;
  // The start value -10 fails each bound the callers pass, so a value still at -10 after reading
  // ends in the fallback.
  float value = -10;
  ReadNumber(text, value);
  return std::isfinite(value) && accept(value) ? value : fallback;
}

// Kind 2 takes the pressure divided by 1000, so 1013 mbar is passed as 1.013; the others take
// mbar. Any kind other than 1 or 2 gets the difference scaler.
std::unique_ptr<CScaler> ScalerFor(int32_t kind, float pressureMbar) {
  if (kind == 1) return std::make_unique<CScalerPercent1>(pressureMbar);
  if (kind == 2) return std::make_unique<CScalerPercent2>(pressureMbar / 1000.0f);
  return std::make_unique<CScalerDifference>(pressureMbar);
}

// The step values, one line per series: its name, then every value after ", ".
void WriteStepValues(const CDRK& file, const RunWindow& run, const std::vector<float>& signal,
                     const std::vector<float>& stage, const std::vector<float>& filtered,
                     BlockFileWriter& output) {
  std::string text = RunLine(run.number, file.GetFilePath());
  const std::pair<const char*, const std::vector<float>*> series[] = {{"vantor_PboostSignal", &signal},
                                                                      {"vantor_PboostPostIIR", &stage},
                                                                      {"vantor_PboostFiltered", &filtered}};
  for (const auto& [name, values] : series) {
    text += '\t';
    text += name;
    for (float v : *values) {
      text += ", ";
      text += FloatText(v);
      // Handing over full blocks inside the loop bounds the memory a long run needs; one series
      // may therefore be spread over several writes.
      if (text.size() >= BlockFileWriter::kBlockSize) {
        output.Write(text);
        text.clear();
      }
    }
    text += kLineEnd;
  }
  output.Write(text);
}

}  // namespace

// Returns true when the run was evaluated or the settings ask for nothing, and false when a needed
// channel, value, file or memory is lacking. The measures are not written before EvaluateFiaRun
// near the end, so every earlier return leaves their samples as they were.
bool ComputeFiaBoostLimit(CDRK& file, const RunWindow& run, const FiaIndices& indices,
                          BlockFileWriter& output) {
  FiaSettings settings;
  // A racer without a section is no error: the run gets its heading and nothing else.
  if (LoadFiaSettings(LibraryFile(file, kFiaSettingsFile), file.RacerText(), settings) == kNoSectionForKey) {
    FiaBlock(file, run).Write(output);
    return true;
  }
  const int32_t rpm = FindCandidate(file, settings, "RPM");
  const int32_t boost = FindCandidate(file, settings, "Pboost");
  // The second boost channel is optional, so its absence is neither reported nor a reason to stop.
  const int32_t boost2 = FindCandidate(file, settings, "Pboost2nd");
  const int32_t throttle = FindCandidate(file, settings, "Throttle");
  // All missing items are gathered into one block, so the user can correct the settings file in
  // one go.
  if (rpm < 0 || boost < 0 || throttle < 0 || settings.barometricPressure.empty()) {
    FiaBlock block(file, run);
    if (rpm < 0) block.Line(kNoRpm);
    if (boost < 0) block.Line(kNoPboost);
    if (throttle < 0) block.Line(kNoThrottle);
    if (settings.barometricPressure.empty()) block.Line(kNoPressure);
    block.Write(output);
    return false;
  }
  if (settings.correctionFile.empty()) {
    FiaBlock(file, run).Line(kCorrectionDisabled).Write(output);
    return true;
  }
  float pressure = -10;
  ReadNumber(settings.barometricPressure, pressure);
  // Scaled before the test so that an overflow to infinity is caught too. 1.013 becomes 1013,
  // while an untouched -10 becomes -10000 and is refused.
  pressure *= 1000.0f;
  if (pressure < 0 || !std::isfinite(pressure)) {
    FiaBlock(file, run).Line(kBadPressure).Write(output);
    return false;
  }
  // A value outside its bound is replaced by the fallback, not clamped: a triggerLow of 8 gives
  // 30, not 10. The fallbacks repeat the defaults in BoostTuning, so keep the two in step.
  BoostTuning tuning;
  tuning.counterLow = Tuning(settings.counterLow, 5, [](float v) { return v >= 1; });
  tuning.triggerLow = Tuning(settings.triggerLow, 30, [](float v) { return v >= 10; });
  tuning.triggerHigh = Tuning(settings.triggerHigh, 100, [](float v) { return v >= 30; });
  tuning.decayApplied = Tuning(settings.decayApplied, 5, [](float v) { return v > 0; });
  // Brings the channel to mbar, the unit of the limit table: a channel in bar needs 1000, and the
  // fallback of 1 leaves the values as they are.
  const float boostFactor = Tuning(settings.pboostMulToMbar, 1, [](float v) { return v > 0; });

  const std::u16string tablePath = LibraryFile(file, settings.correctionFile);
  std::vector<std::string> lines;
  ReadSettingsLines(tablePath, lines);
  // The result of the read is not used; having no lines at all is what counts as a missing file.
  if (lines.empty()) {
    FiaBlock(file, run)
        .Line("Can't find any file for MaxPboost correction (" + WStrToUtf8(tablePath) + ")")
        .Line(kCheckFiaLine)
        .Line(kCheckTableFile)
        .Write(output);
    return false;
  }
  BoostTablePoints points = ParseBoostTable(lines);
  // Interpolation needs two points. ParseBoostTable drops unusable lines silently, so a file with
  // one good line also ends here.
  if (points.rpm.size() < 2) {
    FiaBlock(file, run).Line("Can't correctly interpret file " + WStrToUtf8(tablePath)).Write(output);
    return false;
  }

  FiaMeasures out;
  out.flag = SeriesOf(file, indices.flag);
  // RateHzOf does not check its index as SeriesOf does, so indices.flag must name a real measure;
  // the other five may be -1 and then give empty series.
  out.flagRateHz = RateHzOf(file, indices.flag);
  out.limit = SeriesOf(file, indices.limit);
  out.value = SeriesOf(file, indices.value);
  out.integral = SeriesOf(file, indices.integral);
  out.lowCrossings = SeriesOf(file, indices.lowCrossings);
  out.highCrossings = SeriesOf(file, indices.highCrossings);

  // The boost series need only reach as far as the evaluation reads them: the steps the flag
  // measure holds, plus the filter's look-ahead. A run longer than the recording (a damaged
  // lap table) so costs no more than the recording itself.
  const MeasureSeries boostSeries = SeriesOf(file, boost);
  const MeasureSeries boost2Series = SeriesOf(file, boost2);
  const uint64_t boostPeriod = boostSeries.periodMs;
  const uint64_t steps = FiaStepCount(out, run.startMs, run.durationMs);
  uint64_t n = boostPeriod ? run.durationMs / boostPeriod : 0;
  if (boostPeriod && steps > 0) {
    // The last step reads at (steps - 1) flag periods. The 2 turns that index into a count and
    // leaves room for one sample after it: 1000 steps of 100 ms over a 10 ms boost period give 999
    // * 100 / 10 + 2 = 9992.
    const uint64_t read = (steps - 1) * out.flag.periodMs / boostPeriod + 2;
    // The filters move values at most 24 samples earlier, so with 100 extra samples the tail they
    // fill in lies beyond what the evaluation reads whenever this cut applies.
    n = std::min<uint64_t>(n, read + kBoostFirTaps + kBoostAverageLength);
  } else {
    // With n at 0 the arrays stay empty and both filters return at once.
    n = 0;
  }
  std::vector<float> signal, stage, filtered;
  try {
    signal.resize(n);
    stage.resize(n);
    filtered.resize(n);
  } catch (const std::bad_alloc&) {
    // The one return that writes no output block.
    return false;
  }
  for (uint64_t k = 0; k < n; ++k) {
    const uint64_t t = run.startMs + k * boostPeriod;
    float v = ValueAt(boostSeries, t);
    // Both channels are read by time, so their rates may differ; the signal keeps the rate of the
    // first. Values of 1000 and 1200 give 1100.
    if (boost2 >= 0) v = (v + ValueAt(boost2Series, t)) * 0.5f;
    signal[k] = v * boostFactor;
  }
  if (settings.filterFir) {
    FilterBoostFir(signal.data(), stage.data(), filtered.data(), n);
  } else {
    FilterBoostAverage(signal.data(), stage.data(), filtered.data(), n);
  }
  const std::unique_ptr<CScaler> scaler = ScalerFor(settings.scalingKind, pressure);
  // The table points into points, and the inputs below hold bare pointers to the table, the scaler
  // and the filtered series. All of them must stay alive and unchanged until EvaluateFiaRun
  // returns.
  const CPBoostLimit table(&points.rpm, &points.boostMbar);

  FiaRunInputs in;
  in.runStartMs = run.startMs;
  in.runDurationMs = run.durationMs;
  in.rpm = SeriesOf(file, rpm);
  in.throttle = SeriesOf(file, throttle);
  in.filtered = &filtered;
  in.boostPeriodMs = static_cast<uint32_t>(boostPeriod);
  in.scaler = scaler.get();
  in.table = &table;
  in.tuning = tuning;
  EvaluateFiaRun(in, out);
  // The setting decides just what goes to the text output; the measures have been filled either
  // way.
  if (settings.output) {
    WriteStepValues(file, run, signal, stage, filtered, output);
  } else {
    FiaBlock(file, run).Line(kNoOutput).Write(output);
  }
  return true;
}

}  // namespace drk_post
