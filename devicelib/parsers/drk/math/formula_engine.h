#pragma once
// Evaluates one math measure's formula: tokenize, parse to formula code, gather the input
// measures and run the passes of the interpreter over them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "parsers/drk/math/formula_parser.h"
#include "parsers/drk/math/interpreter.h"
#include "parsers/drk/math/tokenizer.h"

// What the evaluation reads of the file: the measures by index.
class MathMeasureSource {
 public:
  virtual ~MathMeasureSource() = default;
  virtual int32_t MeasureCount() const = 0;
  virtual std::u16string MeasureName(int32_t index) const = 0;
  // Measure index resampled from its first sample onto periodMs: n values into out.
  virtual void Resample(int32_t index, int16_t periodMs, float* out, uint32_t n) const = 0;
  // The measure's own samples when that resampling would copy them unchanged (its period is
  // periodMs and it has at least n samples); else null.
  virtual const float* DirectSamples(int32_t /*index*/, int16_t /*periodMs*/, uint32_t /*n*/) const {
    return nullptr;
  }
};

struct MathLapSpan {
  uint32_t startMs;
  uint32_t durationMs;
};

// The math measure being computed.
struct MathMeasureTarget {
  uint32_t sampleCount = 0;
  int16_t periodMs = 0;
  int16_t rateHz = 0;
  std::vector<MathLapSpan> laps;
  float* output = nullptr;       // sampleCount values
  float speedFactor = 1;         // the user's speed unit per m/s
  float distanceUnitLength = 1;  // metres per distance unit
};

// Rewrites the measure operands of code to input slot numbers (order of first appearance) and
// fills one slot per distinct measure; answers the slot count. With share (when nothing smooths
// the inputs in place), a slot reads a measure's samples where they are instead of a copy,
// unless they are the samples being computed.
int32_t PrepareInputs(uint8_t* code, int32_t length, const MathMeasureSource& source,
                      const MathMeasureTarget& target, std::vector<InputSlot>& slots, bool share = false);

class FormulaEngine {
 public:
  FormulaEngine();

  // True when the formula was evaluated (its samples written where the passes write), false
  // when it does not tokenize or parse; the caller zeroes the samples then.
  bool Evaluate(const std::u16string& formula, const MathMeasureSource& source,
                const MathMeasureTarget& target);

  // Tokenizes and parses against the given measure names; the code stays in the parser.
  bool Compile(const std::u16string& formula, std::span<const std::u16string> measureNames,
               int32_t& errorCode);

  CDRKTokenizer& Tokenizer() { return tokenizer_; }
  CDRKMathParser& Parser() { return parser_; }
  CInterpreter& Interpreter() { return interpreter_; }

 private:
  void RunPasses(const MathMeasureSource& source, const MathMeasureTarget& target);
  void RunPass(int16_t pass, std::vector<InputSlot>& slots, bool smooth, const MathMeasureTarget& target);

  CDRKTokenizer tokenizer_;
  CDRKMathParser parser_;
  CInterpreter interpreter_;
};
