#pragma once
// The value-stack machine that runs formula code once per sample.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "parsers/drk/math/formula_code.h"

// One input measure resampled onto the math measure's period.
struct InputSlot {
  std::vector<float> samples;
};

class CInterpreter {
 public:
  static constexpr size_t kCallSites = 50;
  static constexpr uint32_t kStackCapacity = 128;
  static constexpr size_t kHistogramBins = 50;
  static constexpr size_t kGearCentres = 10;

  // Takes the code once per formula, after its measure operands name input slots. Reading stops
  // at a byte of 48 or more and at an instruction cut short by the code's end.
  void Load(const uint8_t* code, int32_t length, std::span<const float> constants = {});
  bool Empty() const { return program_.empty(); }

  // speedFactor: the user's speed unit per m/s; distanceUnitLength: metres per distance unit.
  void SetUnits(float speedFactor, float distanceUnitLength) {
    speedFactor_ = speedFactor;
    distanceUnitLength_ = distanceUnitLength;
  }
  void SetPeriod(float seconds) { period_ = seconds; }
  void SetSampleIndex(uint32_t i) { sampleIndex_ = i; }
  // A new stack of 128 values, empty.
  void ResetStack() { height_ = 0; }

  void ResetState(bool firstPass);
  void ClearLapState();
  void ComputeGearRatios();

  // Runs the code on sample `sample` of every slot. 1 on success; 0 when an instruction failed
  // (out is then 0) or the code is empty (out untouched).
  int Run(int16_t pass, std::span<const InputSlot> slots, uint32_t sample, float& out);

 private:
  struct Instruction {
    uint8_t op;
    uint8_t argumentCount;
    uint16_t index;
    float value;
  };
  struct GearState {
    int32_t lowestGear;
    int32_t highestGear;
    float lowestRatio;
    float highestRatio;
    std::array<uint32_t, kHistogramBins> histogram;
    std::array<float, kGearCentres> centres;
  };

  bool Function(const Instruction& in, std::span<const InputSlot> slots);
  bool Pop(float& v) {
    if (height_ == 0) return false;
    v = stack_[--height_];
    return true;
  }
  bool Push(float v) {
    if (height_ >= kStackCapacity) return false;
    stack_[height_++] = v;
    return true;
  }
  float Gear(size_t site, float rpm, float speed, float minGear, float maxGear);
  float Slip(size_t site, float rpm, float speed);
  float BikeAngle(float speed, float gyro) const;
  float LateralG(float speed, float gyro) const;

  std::vector<Instruction> program_;
  std::array<float, kCallSites> derivPrevious_{};
  std::array<float, kCallSites> integ_{};
  std::array<float, kCallSites> lapInteg_{};
  std::array<float, kCallSites> time_{};
  uint16_t derivSite_ = 0, integSite_ = 0, lapIntegSite_ = 0, timeSite_ = 0, slipSite_ = 0, gearSite_ = 0;
  float period_ = 0;
  int16_t pass_ = 0;
  uint32_t sampleIndex_ = 0;
  std::array<float, kCallSites> slipMean_{};
  std::array<GearState, kCallSites> gear_{};
  float speedFactor_ = 1;
  float distanceUnitLength_ = 1;
  std::array<float, kStackCapacity> stack_{};
  uint32_t height_ = 0;
};

// How many passes a formula needs: the first gear in the code asks for 3, the first slip for 2.
int FormulaPassCount(const uint8_t* code, int32_t length);
// Whether the code calls one of the functions that read smoothed inputs (bike_angle .. bike_cornrad).
bool FormulaSmoothsInputs(const uint8_t* code, int32_t length);
