// One measure's float series: decoding or computing it, then the processing steps in order
// (speed step repair, scale and offset, smoothing passes, negation, code-specific smoothing,
// statistics).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/rate_table.h"
#include "parsers/drk/loader/run_gearing.h"
#include "parsers/drk/loader/speed_steps.h"
#include "parsers/drk/sensors/raw_conversion.h"
#include "parsers/drk/sensors/sensori.h"
#include "parsers/drk/sensors/smoothing.h"
#include "parsers/drk/sensors/value_to_raw.h"
#include "units/units_manager.h"

namespace {

// The decimal number whose digits are the numbers (1..8) of the set bits, bit 0 first.
float BitListValue(uint8_t bits) {
  float value = 0;
  for (int b = 0; b < 8; ++b) {
    // Each set bit appends a digit: bits 0 and 2 give 1, then 1 * 10 + 3 = 13. All eight give
    // 12345678, which is below 2^24 and so still exact in a float.
    if (bits & (1u << b)) value = value * 10 + static_cast<float>(b + 1);
  }
  return value;
}

}  // namespace

// Takes one measure from raw data or formula to its final values. A failure does not stop the
// later steps and shows only in the return value. Raw mode changes the decoding alone, so scale,
// smoothing and negation still apply to its values.
bool CDRK::ProcessMeasure(int32_t index, bool rawMode) {
  if (index < 0 || index >= MeasureCount() || static_cast<size_t>(index) >= infos_.size()) return false;
  float* samples = Samples(index);
  const uint32_t count = samples ? SampleCount(index) : 0;
  bool result;
  if (index < StoredCount()) {
    result = DecodeRawMeasure(index, rawMode);
    // The raw samples have served their purpose once decoded; the steps below work on the float
    // series alone.
    ReleaseRawSamples(index);
  } else {
    result = ComputeMathMeasure(index);
    // A failed computation may have written part of the series, so it is cleared. The zeros still
    // pass through scale and offset below, so an offset of 5 turns them into 5.
    if (!result) std::fill(samples, samples + count, 0.0f);
  }
  const uint8_t* m = Measure(index);
  const uint8_t* sensor = Sensor(index);
  const DrkMeasureInfo& info = Info(index);
  const int16_t code = drk::Load<int16_t>(m, drk::measure::kSensorCode);
  // Runs before the scaling, on the values as decoded or computed. The period is cast to unsigned,
  // so only a positive one may get through.
  if (filterSwitch_ && drk::Load<int16_t>(m, drk::measure::kKind) == 3 && info.periodMs > 0) {
    RepairSpeedSteps(samples, count, static_cast<uint32_t>(info.periodMs));
  }
  const float scale = drk::Load<float>(m, drk::measure::kScale);
  const float offset = drk::Load<float>(m, drk::measure::kOffset);
  for (uint32_t k = 0; k < count; ++k) samples[k] = samples[k] * scale + offset;
  const int16_t flags = drk::Load<int16_t>(m, drk::measure::kFilterFlags);
  if (!(flags & 0x400)) {
    // Bits 0-4 as a signed 5-bit number.
    const int passes = (flags & 0x10) ? (flags & 0x1F) - 32 : (flags & 0x1F);
    // A field of 0x03 gives three passes. 0x1F gives 31 - 32 = -1 and 0x0F gives 15; both lie
    // outside 1 to 10, so neither smooths at all.
    if (passes >= 1 && passes <= 10) {
      for (int p = 0; p < passes; ++p) PhaseCompensatedSmoothing(samples, count);
    }
  }
  // Comes after the offset, so the offset changes sign too: a sample of 3 with scale 2 and offset
  // 1 ends as -7.
  if (sensor[drk::sensor::kNegate] != 0) {
    for (uint32_t k = 0; k < count; ++k) samples[k] *= -1.0f;
  }
  if (filterSwitch_) {
    switch (code) {
      case 10:
      case 78:
      case 79:
      case 198:
      case 405:
      case 413:
      case 414:
      case 42:
        PhaseCompensatedSmoothing(samples, count);
        break;
      case 91:
      case 92:
      case 95:
      case 96:
        // The window is a third of a second in samples, 33 at 100 Hz. A negative rate is raised to
        // 0 first, as the cast to unsigned would make a huge window of it.
        MovingAverage(samples, count, static_cast<uint32_t>(std::max<int16_t>(info.rateHz, 0) / 3));
        break;
      default:
        break;
    }
  }
  ComputeStatistics(index);
  return result;
}

// Has to run after every step that alters the samples, since it describes the series as it stands.
// Without samples n is 0, and the divisions are guarded for that.
void CDRK::ComputeStatistics(int32_t index) {
  const float* samples = Samples(index);
  const uint32_t n = samples ? SampleCount(index) : 0;
  DrkMeasureInfo& info = Info(index);
  // Here the minimum takes only values above 0, and the sum only values below 2.5, though mean
  // still divides by all n. Samples 1, 2 and 3 give minimum 1, maximum 3, mean 3 / 3 = 1 and
  // meanCounted 3 / 2 = 1.5.
  if (drk::Load<int32_t>(Sensor(index), drk::sensor::kLetterCode) == 98) {
    float minimum = 0;
    float maximum = 0;
    bool anyAbove = false;
    double below = 0;
    uint32_t counted = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const float v = samples[k];
      if (v > 0 && (!anyAbove || v < minimum)) {
        minimum = v;
        anyAbove = true;
      }
      // The first sample is taken whatever its sign, so a series of negative values does not end
      // with 0 as its maximum.
      if (k == 0 || v > maximum) maximum = v;
      if (v < 2.5f) {
        below += v;
        ++counted;
      }
    }
    info.minimum = minimum;
    info.maximum = n > 0 ? maximum : 0;
    info.mean = n > 0 ? static_cast<float>(below / n) : 0;
    info.meanCounted = counted > 0 ? static_cast<float>(below / counted) : 0;
    return;
  }
  // An empty series keeps these start values, so its minimum lies above its maximum.
  float minimum = 9e12f;
  float maximum = -9e12f;
  double sum = 0;
  double nonZero = 0;
  uint32_t nonZeroCount = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const float v = samples[k];
    // A comparison with NaN is false, so std::min and std::max keep their first argument and a NaN
    // sample leaves both limits alone. It does carry through into the sums and makes the means
    // NaN.
    minimum = std::min(minimum, v);
    maximum = std::max(maximum, v);
    sum += v;
    // Zeros are left out of the second mean: 0, 0, 4 and 6 give mean 2.5 and meanCounted 5.
    if (v != 0 || std::isnan(v)) {
      nonZero += v;
      ++nonZeroCount;
    }
  }
  info.minimum = minimum;
  info.maximum = maximum;
  info.mean = n > 0 ? static_cast<float>(sum / n) : 0;
  info.meanCounted = nonZeroCount > 0 ? static_cast<float>(nonZero / nonZeroCount) : 0;
}

// Raw 16-bit samples become floats in one of three ways: as plain unsigned numbers, as bit lists,
// or through the conversion for the sensor code. Only the last goes on to the compensation and the
// distance; the first two return early.
bool CDRK::DecodeRawMeasure(int32_t index, bool rawMode) {
  if (index < 0 || index >= std::min(StoredCount(), MeasureCount())) return false;
  float* out = Samples(index);
  const int16_t* raw = RawSamples(index);
  const uint32_t count = out ? SampleCount(index) : 0;
  // The series becomes zeros rather than keeping old values. If there is no float series, count is
  // 0 and the fill touches nothing.
  if (!sensors_holder_ || !raw) {
    std::fill(out, out + count, 0.0f);
    return false;
  }
  uint8_t* m = Measure(index);
  DrkMeasureInfo& info = Info(index);
  const DrkRate rate = DrkRateOf(drk::Load<int16_t>(m, drk::measure::kRateCode));
  info.periodMs = static_cast<int16_t>(rate.periodMs);
  info.rateHz = static_cast<int16_t>(rate.hz);
  if (rawMode) {
    // The cast through uint16_t makes a raw -1 read as 65535.
    for (uint32_t k = 0; k < count; ++k) out[k] = static_cast<float>(static_cast<uint16_t>(raw[k]));
    return true;
  }
  if (Sensor(index)[drk::sensor::kBitList] != 0) {
    for (uint32_t k = 0; k < count; ++k) out[k] = BitListValue(static_cast<uint8_t>(raw[k] & 0xFF));
    return true;
  }
  const int16_t code = drk::Load<int16_t>(m, drk::measure::kSensorCode);
  float parameters[5];
  std::memcpy(parameters, m + drk::measure::kParameters, sizeof parameters);
  // The whole field: a VT unit keeps its unit override in byte 9, after NUL bytes.
  const char* unit = reinterpret_cast<const char*>(m + drk::measure::kUnit);
  bool result = sensors_holder_->ConvertSamples(code, DrkSensorParameters(parameters, 5),
                                                DrkUnitField(unit, drk::measure::kUnitSize), raw, count, out);
  // Codes 3 to 6 have the values of the first stored measure with code 45 or 75 added to them.
  // That measure is converted here on the spot, so it need not have been processed before this
  // one.
  if (code >= 3 && code <= 6) {
    for (int32_t c = 0; c < std::min(StoredCount(), MeasureCount()); ++c) {
      const uint8_t* cm = Measure(c);
      const int16_t cc = drk::Load<int16_t>(cm, drk::measure::kSensorCode);
      if (cc != 45 && cc != 75) continue;
      float* compensation = Samples(c);
      const int16_t* compensationRaw = RawSamples(c);
      const uint32_t compensationCount = compensation ? SampleCount(c) : 0;
      // Only the first such measure is considered: if it has no data, no other is tried and the
      // series stays as converted.
      if (!compensationRaw || compensationCount == 0) break;
      float cp[5];
      std::memcpy(cp, cm + drk::measure::kParameters, sizeof cp);
      uint8_t unknown = 0;
      ConvertSensorSamples(sensors_holder_->Database(), cc, compensationRaw, compensation,
                           DrkSensorParameters(cp, 5), compensationCount, unknown,
                           drk::Load<float>(cm, drk::measure::kScale),
                           drk::Load<float>(cm, drk::measure::kOffset), 0);
      const uint32_t period = rate.periodMs;
      const uint32_t compensationPeriod = DrkRateOf(drk::Load<int16_t>(cm, drk::measure::kRateCode)).periodMs;
      const uint32_t longest = HeaderValue<uint32_t>(drk::header::kDuration);
      uint32_t j = 0;
      // The two series are matched by time, not by index. With periods of 10 and 100 ms, sample 25
      // lies at 250 ms and takes compensation sample 250 / 100 = 2. The 64-bit time cannot wrap
      // when the duration is near the 32-bit limit.
      for (uint64_t t = 0; t < longest && j < count; t += period, ++j) {
        // The compensation series may end before this one: its last sample stands for the rest.
        const uint64_t at = std::min<uint64_t>(t / compensationPeriod, compensationCount - 1);
        out[j] += compensation[at];
      }
      ReleaseRawSamples(c);
      break;
    }
  }
  if (index == ReferenceSpeed()) result = ComputeDistance();
  return result;
}

// The rate goes into Info before the calculation is chosen, because RunBasedMathMeasure takes its
// period from there.
bool CDRK::ComputeMathMeasure(int32_t index) {
  if (index < StoredCount() || index >= MeasureCount()) return false;
  const uint8_t* m = Measure(index);
  DrkMeasureInfo& info = Info(index);
  const DrkRate rate = DrkRateOf(drk::Load<int16_t>(m, drk::measure::kRateCode));
  info.periodMs = static_cast<int16_t>(rate.periodMs);
  info.rateHz = static_cast<int16_t>(rate.hz);
  const int16_t kind = drk::Load<int16_t>(m, drk::measure::kMathKind);
  bool result;
  switch (kind) {
    case 1:
    case 4:
    case 5:
      result = RunBasedMathMeasure(index, kind);
      break;
    case 6:
    case 12:
      result = ComputePostProcessingMeasure(index, kind);
      break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      // Nothing is computed for these kinds: the series keeps what it holds, and true stops
      // ProcessMeasure from clearing it.
      result = true;
      break;
    default:
      // Takes in kind 0, which ReplaceMathMeasure sets. Without an evaluator the result is false,
      // and ProcessMeasure then clears the series.
      result = mathChannels_ && mathChannels_->EvaluateChannel(*this, index);
      break;
  }
  if (index == ReferenceSpeed()) ComputeDistance();
  return result;
}

// The rpm-based kinds, run by run over the window of each run. The window is clipped to this
// measure's series and to the rpm series, whatever rates and lengths the two have.
bool CDRK::RunBasedMathMeasure(int32_t index, int16_t kind) {
  const uint32_t runs = static_cast<uint32_t>(runs_.size() / drk::kRunSize);
  if (runs == 0) return true;
  int32_t rpm = -1;
  for (int32_t i = 0; i < std::min(StoredCount(), MeasureCount()) && rpm < 0; ++i) {
    if (drk::Load<int16_t>(Measure(i), drk::measure::kSensorCode) == 77) rpm = i;
  }
  float* out = Samples(index);
  const uint32_t count = out ? SampleCount(index) : 0;
  const float* rpmSamples = rpm >= 0 ? Samples(rpm) : nullptr;
  const uint32_t rpmCount = rpmSamples ? SampleCount(rpm) : 0;
  // At least 1, because the window times are divided by it.
  const uint32_t period = static_cast<uint32_t>(std::max<int16_t>(Info(index).periodMs, 1));
  bool all = true;
  const std::vector<DrkRunWindow> windows = RunWindows();
  for (uint32_t r = 0; r < runs; ++r) {
    if (!rpmSamples || rpmCount == 0) {
      all = false;
      continue;
    }
    const uint8_t* run = Run(r);
    // Times become sample indexes: at 100 ms, a run that starts at 5000 ms and lasts 60000 ms
    // covers 50 up to but not including 650.
    const uint64_t k0 = windows[r].startMs / period;
    const uint64_t end = std::min<uint64_t>({k0 + windows[r].durationMs / period, count, rpmCount});
    if (k0 >= end) continue;
    uint32_t lo = drk::Load<uint32_t>(run, 2);
    uint32_t hi = drk::Load<uint32_t>(run, 6);
    // The two counts may come in either order in the record; after this the smaller one is always
    // lo.
    if (lo > hi) std::swap(lo, hi);
    float circumference = drk::Load<float>(run, 10);
    if (kind == 1) {
      // The same gearing as the formula text of the built-in "Speed" channel.
      const RunGearing g = GearingWithDefaults(lo, hi, circumference);
      const float* factor = CUserUnitsOfMeasureMgr::Instance().GetInverseSpeedFactor();
      const float inverse = factor && *factor != 0 ? 1.0f / *factor : 1.0f;
      for (uint64_t k = k0; k < end; ++k) {
        // Revolutions per minute times millimetres over 60000 give metres per second: 6000 rpm, 15
        // and 45 teeth and an 1800 mm wheel make 0.1 * 15 * 1800 / 45 = 60, before the unit factor
        // is applied.
        out[k] = rpmSamples[k] / 60000.0f * static_cast<float>(g.smallTeeth) * g.wheelMm * inverse /
                 static_cast<float>(g.largeTeeth);
      }
    } else if (kind == 4) {
      // Everything that stays constant over the run goes into one factor, so the loop only
      // multiplies it by the change between neighbouring rpm samples.
      const float x = static_cast<float>(lo) * (1.0f / 60.0f) * circumference * 0.10197162f /
                      (static_cast<float>(hi) * static_cast<float>(period));
      // The first sample has no predecessor within its run, so it gets no difference.
      out[k0] = 0;
      for (uint64_t k = k0 + 1; k < end; ++k) out[k] = (rpmSamples[k] - rpmSamples[k - 1]) * x;
      const uint64_t length = end - k0;
      if (length > 4) {
        // The averages read from a copy, since out already holds smoothed values to the left of
        // the current place.
        const std::vector<float> copy(out + k0, out + end);
        // Each average spans seven values centred on p. In a window of 10 samples, places 3 to 6
        // are smoothed and the three at each end stay as they were.
        for (uint64_t p = 3; p + 4 <= length; ++p) {
          float sum = 0;
          for (uint64_t q = p - 3; q <= p + 3; ++q) sum += copy[q];
          out[k0 + p] = sum / 7.0f;
        }
      }
    } else {
      const float divisor = drk::Load<float>(Measure(rpm), drk::measure::kParameters);
      for (uint64_t k = k0; k < end; ++k) out[k] = rpmSamples[k] / divisor;
    }
  }
  return all;
}

// Goes the other way from decoding: it fills the raw series from the floats, which the version-100
// reader needs because its files hold floats. Nothing happens unless both series exist.
void CDRK::ValueToRaw(int32_t index) {
  float* values = Samples(index);
  int16_t* raw = const_cast<int16_t*>(RawSamples(index));
  if (!values || !raw) return;
  uint8_t* m = Measure(index);
  float parameters[5];
  std::memcpy(parameters, m + drk::measure::kParameters, sizeof parameters);
  int16_t code = drk::Load<int16_t>(m, drk::measure::kSensorCode);
  int16_t kind = drk::Load<int16_t>(m, drk::measure::kKind);
  DrkValueToRaw(code, kind, values, raw, std::span<float, 5>(parameters, 5), SampleCount(index));
  // The conversion may express the measure as another sensor type; the record follows it.
  drk::Store<int16_t>(m, drk::measure::kSensorCode, code);
  drk::Store<int16_t>(m, drk::measure::kKind, kind);
  std::memcpy(m + drk::measure::kParameters, parameters, sizeof parameters);
}
