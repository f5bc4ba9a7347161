/*
 * Turns a formula text into samples: the tokenizer learns the measure names, the parser turns its
 * tokens into code, and the interpreter runs that code in one to three passes over the inputs. The
 * code stays in the parser and is rewritten once per run, when measure indexes become input slot
 * numbers, so it must be compiled anew before another run. The input slots live through all passes
 * of a run, and each pass writes the output from the start again.
 */
#include "parsers/drk/math/formula_engine.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>

#include "parsers/drk/loader/speed_steps.h"
#include "parsers/drk/math/math_functions.h"

namespace fc = formula_code;

// The operands are rewritten in place, so a second call on the same code would take slot numbers
// for measure indexes. Measures 7, 3, 7 become slots 0, 1, 0. Numbering starts at 0 while slots
// are appended, so the vector must come in empty.
int32_t PrepareInputs(uint8_t* code, int32_t length, const MathMeasureSource& source,
                      const MathMeasureTarget& target, std::vector<InputSlot>& slots, bool share) {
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
    // Not zeroed here: resampling writes every value. A buffer that cannot be had stays empty
    // and the formula then yields 0 at every sample.
    InputSlot slot;
    slot.size = target.sampleCount;
    slot.shared = share ? source.DirectSamples(measure, target.periodMs, target.sampleCount) : nullptr;
    // The measure being computed is copied: later passes must not read what earlier ones wrote.
    const std::less<const float*> before;
    // Two ranges overlap when each starts before the other ends; std::less also orders pointers
    // into unrelated arrays, which a plain < does not promise.
    if (slot.shared && target.output && before(slot.shared, target.output + target.sampleCount) &&
        before(target.output, slot.shared + target.sampleCount))
      slot.shared = nullptr;
    if (!slot.shared) {
      slot.owned.reset(new (std::nothrow) float[target.sampleCount]);
      if (slot.owned) source.Resample(measure, target.periodMs, slot.owned.get(), target.sampleCount);
    }
    slots.push_back(std::move(slot));
  }
  return static_cast<int32_t>(measures.size());
}

namespace {
// Smoothing of the inputs of bike_angle .. bike_cornrad; a half-width of 0 averages each sample
// with itself, which changes nothing.
uint32_t SmoothingHalfWidth(const MathMeasureTarget& target) {
  return static_cast<uint32_t>(std::max<int16_t>(target.rateHz, 0) / 2);
}
}  // namespace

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
    // Recorded errors do not stop the parse: "(1+2" lacks its bracket, yet it compiles and yields
    // 3.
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
  const bool smooth =
      FormulaSmoothsInputs(parser_.Code(), parser_.CodeLength()) && SmoothingHalfWidth(target) > 0;
  std::vector<InputSlot> slots;
  // Must come before Load, which copies the operands into its own program and expects slot numbers
  // there.
  PrepareInputs(parser_.Code(), parser_.CodeLength(), source, target, slots, !smooth);
  interpreter_.Load(parser_.Code(), parser_.CodeLength());
  RunPass(0, slots, smooth, target);
  if (passes >= 2) RunPass(1, slots, smooth, target);
  if (passes == 3) {
    interpreter_.ComputeGearRatios();
    RunPass(2, slots, smooth, target);
  }
}

void FormulaEngine::RunPass(int16_t pass, std::vector<InputSlot>& slots, bool smooth,
                            const MathMeasureTarget& target) {
  interpreter_.ResetState(pass == 0);
  interpreter_.SetPeriod(static_cast<float>(target.periodMs) / 1000.0f);
  if (smooth) {
    // Works in place, which is why RunPasses asks for copies when smoothing. The slots are not
    // refilled, so a second pass smooths the smoothed values again.
    for (InputSlot& slot : slots) MovingAverage(slot.owned.get(), slot.size, SmoothingHalfWidth(target));
  }
  if (target.laps.empty() || target.sampleCount == 0 || !target.output) return;
  // Sample i has seen (i + 1) periods; the lap states clear at the first sample whose elapsed
  // time passes the current lap's end, at most one lap per sample. Runs of the code stop short of
  // those samples.
  constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
  const uint64_t period = target.periodMs > 0 ? static_cast<uint64_t>(target.periodMs) : 0;
  uint64_t boundary = static_cast<uint64_t>(target.laps[0].startMs) + target.laps[0].durationMs;
  size_t nextLap = 1;
  // With a 20 ms period and a lap ending at 300 ms this is sample 15: sample 14 has seen exactly
  // 300 ms, sample 15 has seen 320. The last lap's end never clears anything.
  uint64_t clearAt = nextLap < target.laps.size() && period > 0 ? boundary / period : kNever;
  const uint64_t n = target.sampleCount;
  for (uint64_t i = 0; i < n;) {
    if (i == clearAt) {
      boundary = static_cast<uint64_t>(target.laps[nextLap].startMs) + target.laps[nextLap].durationMs;
      interpreter_.ClearLapState();
      ++nextLap;
      // A very short lap can end at or before sample i; i + 1 keeps the next clear ahead of the
      // loop, which would otherwise never meet it.
      clearAt = nextLap < target.laps.size() ? std::max(boundary / period, i + 1) : kNever;
    }
    // Run computes at most kBlock samples a call while i moves on by the full length, so a longer
    // run would leave a gap in the output.
    const uint64_t end = std::min({n, i + CInterpreter::kBlock, clearAt > i ? clearAt : n});
    interpreter_.Run(pass, slots, static_cast<uint32_t>(i), static_cast<uint32_t>(end - i),
                     target.output + i);
    i = end;
  }
}
