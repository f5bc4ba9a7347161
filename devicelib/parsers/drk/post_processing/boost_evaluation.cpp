/*
 * Walks one run at the flag measure's period, compares the smoothed boost with the limit for the
 * current engine speed and writes the result back sample by sample. FiaStepCount fixes how many
 * samples may be written; EvaluateFiaRun carries integral, accumulator, crossing counts and flag
 * from step to step. That state is local, so a run inherits nothing from the one before.
 */
#include "parsers/drk/post_processing/boost_evaluation.h"

#include <algorithm>
#include <limits>

namespace drk_post {

uint64_t FiaStepCount(const FiaMeasures& measures, uint64_t runStartMs, uint64_t runDurationMs) {
  const uint64_t period = measures.flag.periodMs;
  if (period == 0) return 0;
  const uint64_t first = runStartMs / period;
  const uint64_t steps = runDurationMs / period;
  if (first >= measures.flag.count) return 0;
  return std::min<uint64_t>(steps, measures.flag.count - first);
}

void EvaluateFiaRun(const FiaRunInputs& in, const FiaMeasures& out) {
  const uint32_t period = out.flag.periodMs;
  const uint64_t first = period ? in.runStartMs / period : 0;
  const uint64_t steps = FiaStepCount(out, in.runStartMs, in.runDurationMs);
  const std::vector<float>& filtered = *in.filtered;
  const uint32_t filteredCount = static_cast<uint32_t>(std::min<size_t>(filtered.size(), UINT32_MAX));
  // A rate of 0 Hz makes the decay step infinite: a decaying accumulator drops to 0.
  const float decayStep = out.flagRateHz > 0 ? in.tuning.decayApplied / static_cast<float>(out.flagRateHz)
                                             : std::numeric_limits<float>::infinity();
  float previousIntegral = 0;
  float previousAccumulator = 0;
  float low = 0;
  float high = 0;
  uint64_t lowRpmMs = 0;
  float previousFlag = 0;
  for (uint64_t k = 0; k < steps; ++k) {
    const uint64_t i = first + k;
    // The filtered series begins at the run start and is read by relative time; rpm and throttle
    // are read by recording time.
    const uint64_t relative = k * period;
    const uint64_t t = in.runStartMs + relative;
    const float u = ValueAt(filtered.data(), filteredCount, in.boostPeriodMs, relative);
    const float rpm = ValueAt(in.rpm, t);
    const float throttle = ValueAt(in.throttle, t);
    const float allowed = in.scaler->Scale(in.table->MaxBoostAt(rpm));
    out.limit.Set(i, allowed);
    out.value.Set(i, u);
    const float difference = u - allowed;
    // The negated test counts a NaN difference as under the limit, so it adds no excess.
    const bool under = !(difference >= 0);
    const float excess = under ? 0.0f : difference;
    lowRpmMs = rpm < 500 ? lowRpmMs + period : 0;
    float integral = excess * static_cast<float>(period) / 1000.0f + previousIntegral;
    if (rpm < 2000 || throttle < 25) integral = 0;
    // Under the limit a non-zero integral lets the accumulator decay, by 0.5 a step for a decay of
    // 5 at 10 Hz. Otherwise it follows the integral's change, so a reset from 40 to 0 takes 40
    // off.
    float accumulator = under && integral > 0 ? previousAccumulator - decayStep
                                              : integral - previousIntegral + previousAccumulator;
    // With 0 as the first argument, std::max also turns a NaN, as from infinity minus infinity,
    // into 0.
    accumulator = std::max(0.0f, accumulator);
    // Counts a rise through the trigger, not time above it: with 30, going from 28 to 31 counts
    // once and staying at 31 adds nothing.
    if (accumulator >= in.tuning.triggerLow && in.tuning.triggerLow > previousAccumulator) low += 1;
    if (lowRpmMs >= 30000) low = 0;
    float flag;
    if (accumulator > in.tuning.triggerHigh && in.tuning.triggerHigh > previousAccumulator) {
      high += 1;
      flag = 1;
    } else {
      flag = low >= in.tuning.counterLow ? 1.0f : 0.0f;
    }
    // Latches the flag to the end of the run, even after a long spell of low rpm has cleared the
    // low count.
    if (previousFlag != 0) flag = 1;
    out.flag.Set(i, flag);
    out.integral.Set(i, integral);
    out.lowCrossings.Set(i, low);
    out.highCrossings.Set(i, high);
    previousFlag = flag;
    previousIntegral = integral;
    previousAccumulator = accumulator;
  }
}

}  // namespace drk_post
