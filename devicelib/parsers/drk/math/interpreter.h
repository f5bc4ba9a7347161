#pragma once
// The value-stack machine that runs formula code once per sample. It runs a block of samples at
// a time: each instruction works on a row of block values per stack place, so the per-sample cost
// is a few vector operations instead of a dispatch per instruction and sample. The code has no
// jumps, so the stack height before every instruction is the same for every sample and is known
// when the code is loaded; so is whether an instruction fails.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "parsers/drk/math/formula_code.h"

// One input measure resampled onto the math measure's period: a buffer of its own, or the
// measure's samples themselves where resampling would copy them unchanged and nothing writes to
// them during the evaluation.
struct InputSlot {
  std::unique_ptr<float[]> owned;  // left unset when the buffer could not be had
  const float* shared = nullptr;
  uint32_t size = 0;
  std::span<const float> Samples() const {
    const float* data = owned ? owned.get() : shared;
    return {data, data ? size : 0};
  }
};

class CInterpreter {
 public:
  static constexpr size_t kCallSites = 50;
  static constexpr uint32_t kStackCapacity = 128;
  static constexpr size_t kHistogramBins = 50;
  static constexpr size_t kGearCentres = 10;
  static constexpr uint32_t kBlock = 256;  // samples per run of the code

  // Takes the code once per formula, after its measure operands name input slots. Reading stops
  // at a byte of 48 or more and at an instruction cut short by the code's end.
  void Load(const uint8_t* code, int32_t length, std::span<const float> constants = {});
  bool Empty() const { return program_.empty(); }
  // Whether an instruction of the loaded code fails at every sample: a pop from the empty stack,
  // a push onto 128 values, or a 51st call site of one stateful function.
  bool Fails() const { return failing_; }

  // speedFactor: the user's speed unit per m/s; distanceUnitLength: metres per distance unit.
  void SetUnits(float speedFactor, float distanceUnitLength) {
    speedFactor_ = speedFactor;
    distanceUnitLength_ = distanceUnitLength;
  }
  void SetPeriod(float seconds) { period_ = seconds; }

  void ResetState(bool firstPass);
  void ClearLapState();
  void ComputeGearRatios();

  // Runs the code on samples first .. first + count - 1 of every slot (count at most kBlock) into
  // out[0 .. count - 1]. 1 on success; 0 when an instruction fails (the samples are then 0) or the
  // code is empty (out untouched). Lap boundaries fall between calls.
  int Run(int16_t pass, std::span<const InputSlot> slots, uint32_t first, uint32_t count, float* out);
  int Run(int16_t pass, std::span<const InputSlot> slots, uint32_t sample, float& out) {
    return Run(pass, slots, sample, 1, &out);
  }

 private:
  struct Instruction {
    uint8_t op;
    uint8_t row;     // call-site row of a stateful function
    uint16_t index;  // input slot of a measure
    uint32_t depth;  // stack height before the instruction
    float value;     // number or constant
  };
  struct GearState {
    int32_t lowestGear;
    int32_t highestGear;
    float lowestRatio;
    float highestRatio;
    std::array<uint32_t, kHistogramBins> histogram;
    std::array<float, kGearCentres> centres;
  };

  float* Row(uint32_t depth) { return stack_.data() + static_cast<size_t>(depth) * kBlock; }
  void Execute(const Instruction& in, std::span<const InputSlot> slots, uint32_t first, uint32_t count);
  void Function(const Instruction& in, uint32_t first, uint32_t count);
  float Gear(size_t site, float rpm, float speed, float minGear, float maxGear);
  float Slip(size_t site, float rpm, float speed, uint32_t sampleIndex);
  float BikeAngle(float speed, float gyro) const;
  float LateralG(float speed, float gyro) const;

  std::vector<Instruction> program_;
  bool failing_ = false;
  std::array<float, kCallSites> derivPrevious_{};
  std::array<float, kCallSites> integ_{};
  std::array<float, kCallSites> lapInteg_{};
  std::array<float, kCallSites> time_{};
  float period_ = 0;
  int16_t pass_ = 0;
  std::array<float, kCallSites> slipMean_{};
  std::array<GearState, kCallSites> gear_{};
  float speedFactor_ = 1;
  float distanceUnitLength_ = 1;
  std::vector<float> stack_;  // kBlock values per stack place the code reaches
};

// How many passes a formula needs: the first gear in the code asks for 3, the first slip for 2.
int FormulaPassCount(const uint8_t* code, int32_t length);
// Whether the code calls one of the functions that read smoothed inputs (bike_angle .. bike_cornrad).
bool FormulaSmoothsInputs(const uint8_t* code, int32_t length);
