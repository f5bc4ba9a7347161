#include "parsers/drk/math/formula_engine.h"

#include "parsers/drk/loader/speed_steps.h"
#include "parsers/drk/math/math_functions.h"

namespace fc = formula_code;

int32_t PrepareInputs(uint8_t* code, int32_t length, const MathMeasureSource& source,
                      const MathMeasureTarget& target, std::vector<InputSlot>& slots) {
  if (!code) return 0;
  std::vector<uint16_t> measures;
  const size_t end = length < 0 ? 0 : std::min<size_t>(static_cast<size_t>(length), fc::kCapacity);
  for (size_t pos = 0; pos < end;) {
    const uint8_t op = code[pos];
    const size_t len = fc::InstructionLength(op);
    if (op >= fc::kEnd || pos + len > end) break;
    if (op >= fc::kPushMeasure50 && op <= fc::kPushMeasure52) {
      const auto measure = static_cast<uint16_t>(code[pos + 2] | (code[pos + 3] << 8));
      size_t slot = 0;
      while (slot < measures.size() && measures[slot] != measure) ++slot;
      if (slot == measures.size()) measures.push_back(measure);
      code[pos + 2] = static_cast<uint8_t>(slot & 0xFF);
      code[pos + 3] = static_cast<uint8_t>(slot >> 8);
    }
    pos += len;
  }
  for (uint16_t measure : measures) {
    InputSlot slot;
    slot.samples.assign(target.sampleCount, 0.0f);
    source.Resample(measure, target.periodMs, slot.samples.data(), target.sampleCount);
    slots.push_back(std::move(slot));
  }
  return static_cast<int32_t>(measures.size());
}

FormulaEngine::FormulaEngine() : tokenizer_(CDRKTokenizer::ForFormulas()), parser_(tokenizer_) {}

bool FormulaEngine::Compile(const std::u16string& formula, std::span<const std::u16string> measureNames,
                            int32_t& errorCode) {
  for (size_t i = 0; i < measureNames.size(); ++i)
    tokenizer_.AddIdentifier(token_code::kIdentifierMeasure, measureNames[i], static_cast<int32_t>(i));
  uint16_t position = 0;
  int32_t length = 0;
  errorCode = 0;
  bool ok = tokenizer_.Tokenize(formula, errorCode, position, length) && errorCode == 0;
  if (ok) {
    parser_.Reset();
    // Only the end-of-formula token: nothing to compute.
    ok = parser_.TokenCount() > 1 && parser_.ParseExpression(errorCode, position, false);
    if (ok) errorCode = 0;
  }
  tokenizer_.ClearTokens();
  tokenizer_.ClearIdentifiers();
  return ok;
}

bool FormulaEngine::Evaluate(const std::u16string& formula, const MathMeasureSource& source,
                             const MathMeasureTarget& target) {
  std::vector<std::u16string> names;
  const int32_t count = source.MeasureCount();
  for (int32_t i = 0; i < count; ++i) names.push_back(source.MeasureName(i));
  int32_t errorCode = 0;
  if (!Compile(formula, names, errorCode)) return false;
  RunPasses(source, target);
  return true;
}

void FormulaEngine::RunPasses(const MathMeasureSource& source, const MathMeasureTarget& target) {
  interpreter_.SetUnits(target.speedFactor, target.distanceUnitLength);
  interpreter_.SetPeriod(static_cast<float>(target.periodMs) / 1000.0f);
  const int passes = FormulaPassCount(parser_.Code(), parser_.CodeLength());
  std::vector<InputSlot> slots;
  PrepareInputs(parser_.Code(), parser_.CodeLength(), source, target, slots);
  interpreter_.Load(parser_.Code(), parser_.CodeLength());
  const bool smooth = FormulaSmoothsInputs(parser_.Code(), parser_.CodeLength());
  RunPass(0, slots, smooth, target);
  if (passes >= 2) RunPass(1, slots, smooth, target);
  if (passes == 3) {
    interpreter_.ComputeGearRatios();
    RunPass(2, slots, smooth, target);
  }
}

void FormulaEngine::RunPass(int16_t pass, std::vector<InputSlot>& slots, bool smooth,
                            const MathMeasureTarget& target) {
  interpreter_.ResetStack();
  interpreter_.ResetState(pass == 0);
  interpreter_.SetPeriod(static_cast<float>(target.periodMs) / 1000.0f);
  if (smooth) {
    const auto halfWidth = static_cast<uint32_t>(std::max<int16_t>(target.rateHz, 0) / 2);
    for (InputSlot& slot : slots)
      MovingAverage(slot.samples.data(), static_cast<uint32_t>(slot.samples.size()), halfWidth);
  }
  if (target.laps.empty() || target.sampleCount == 0 || !target.output) return;
  uint64_t boundary = static_cast<uint64_t>(target.laps[0].startMs) + target.laps[0].durationMs;
  size_t nextLap = 1;
  uint64_t elapsed = 0;
  const uint64_t period = target.periodMs > 0 ? static_cast<uint64_t>(target.periodMs) : 0;
  for (uint32_t i = 0; i < target.sampleCount; ++i) {
    interpreter_.SetSampleIndex(i);
    elapsed += period;
    if (boundary < elapsed && nextLap < target.laps.size()) {
      boundary = static_cast<uint64_t>(target.laps[nextLap].startMs) + target.laps[nextLap].durationMs;
      interpreter_.ClearLapState();
      ++nextLap;
    }
    interpreter_.Run(pass, slots, i, target.output[i]);
  }
}
