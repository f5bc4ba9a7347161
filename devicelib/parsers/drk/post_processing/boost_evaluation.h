#pragma once
// The per-sample boost-limit evaluation of one run, on plain series: the allowed boost from the
// table and the scaler, the excess integral, the accumulator with its decay, the two crossing
// counters and the latched flag.
#include <cstdint>
#include <vector>

#include "core/numeric/scalers.h"
#include "parsers/drk/post_processing/boost_table.h"
#include "parsers/drk/post_processing/measure_series.h"

namespace drk_post {

struct BoostTuning {
  float counterLow = 5;
  float triggerLow = 30;
  float triggerHigh = 100;
  float decayApplied = 5;
};

struct FiaMeasures {
  MeasureSeries flag;  // always there; its period steps the evaluation
  uint32_t flagRateHz = 0;
  MeasureSeries limit;
  MeasureSeries value;
  MeasureSeries integral;
  MeasureSeries lowCrossings;
  MeasureSeries highCrossings;
};

struct FiaRunInputs {
  uint64_t runStartMs = 0;
  uint64_t runDurationMs = 0;
  MeasureSeries rpm;
  MeasureSeries throttle;
  const std::vector<float>* filtered = nullptr;  // the run's smoothed boost, from the run start
  uint32_t boostPeriodMs = 0;
  const CScaler* scaler = nullptr;
  const CPBoostLimit* table = nullptr;
  BoostTuning tuning;
};

// The flag measure's samples the run covers: from runStart / P for runDuration / P samples,
// cut at the flag measure's end (nothing is written past it, so nothing past it is computed).
uint64_t FiaStepCount(const FiaMeasures& measures, uint64_t runStartMs, uint64_t runDurationMs);

// Fills the run's samples of the six measures (those that exist).
void EvaluateFiaRun(const FiaRunInputs& in, const FiaMeasures& out);

}  // namespace drk_post
