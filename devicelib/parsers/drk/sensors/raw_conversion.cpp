/*
 * Converts raw 16-bit samples to physical values. The sensor type selects a formula and one of the
 * shared sample loops; factors that are the same for all samples are worked out before the loop
 * starts. Scale and offset either go to the loop helper or are applied inside the formula itself,
 * so a new case must do one or the other, not both. Polynomial measures have their own entry
 * point, whose threshold comes from PolynomialThresholdFor.
 */
#include "parsers/drk/sensors/raw_conversion.h"

#include <algorithm>
#include <cmath>

#include "parsers/drk/sensors/calibration_tables.h"
#include "parsers/drk/sensors/gear_calibration.h"
#include "parsers/drk/sensors/sample_loops.h"

using namespace drk_sensors;

namespace {

constexpr float kVolt = 0.001220703125f;  // 5 / 4096
// The same step in thousandths: 4096 counts make 5000.
constexpr float kMilliVolt = 1.220703125f;
// In P2 this value says that the other parameters hold a ratio correction for the scale. It is
// exactly representable as a float, so comparing with == works.
constexpr float kMarker = -666.0f;

// Reads the same 16 bits as unsigned, so -1 becomes 65535; R keeps the sign.
float U(int16_t r) {
  return static_cast<float>(static_cast<uint16_t>(r));
}
float R(int16_t r) {
  return static_cast<float>(r);
}

// The scale of type 0 with the marker: s x T[P0] / T[P3].
float GearedScale(DrkSensorParameters p, float s) {
  static constexpr float kRatios[] = {1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 0.5f, 5.0f};
  // Bounds the table index to 0..6. NaN fails both comparisons, so it never reaches the cast to
  // int.
  const auto within = [](float v) { return v >= 0.0f && v <= 6.0f; };
  if (!(within(p[3]) && within(p[0]) && p[2] == kMarker)) return s;
  // The parameters are indices, not ratios: P0 = 4 and P3 = 1 give s * 6 / 2, three times the
  // scale.
  return s * kRatios[static_cast<int>(p[0])] / kRatios[static_cast<int>(p[3])];
}

// Types 17, 18, 46 and their twins: a line through (P0, P1) and (P2, P3) over a voltage.
void ConvertTwoPointVoltage(const int16_t* raw, float* out, uint32_t count, DrkSensorParameters p, float s,
                            float o, float volt) {
  // Two points at the same voltage define no slope, so the output is just the offset instead of a
  // division by zero.
  if (p[2] == p[0]) return Fill(out, count, o);
  const float m = (p[3] - p[1]) / (p[2] - p[0]);
  // The line's value at 0 V. Points (1, 10) and (3, 50) give a slope of 20 and a base of -10, so 2
  // V converts to 30.
  const float base = p[1] - p[0] * m;
  ConvertWithNoData(raw, out, count, s, o, [=](int16_t r) { return base + R(r) * volt * m; });
}

// Three quadratic pieces over millivolts, joined at 120 and 740. Raw 98 is about 119.6 and uses
// the first piece, raw 99 is about 120.8 and uses the second, and raw 607 is the first to use the
// third.
float Lambda12(int16_t r) {
  const float x = R(r) * kMilliVolt;
  const float x2 = x * x;
  if (x < 120.0f) return 1.39803f - 0.00850618f * x + 4.44224e-05f * x2;
  if (x < 740.0f) return 0.990601f + 0.000150707f * x - 2.59702e-07f * x2;
  return 0.0124237f * x - 3.36867f - 8.88982e-06f * x2;
}

float Lambda58(int16_t r) {
  const double v = static_cast<double>(r) * 0.001220703125;
  const double v2 = v * v;
  const double v3 = v2 * v;
  if (v <= 3.0) return static_cast<float>(14.9779 * v - 4.94241 - 5.41755 * v2 + 0.864796 * v3);
  return static_cast<float>(66.1258 - 29.3889 * v - 0.393661 * v2 + 1.48777 * v3);
}

struct Quartic {
  float c0, c1, c2, c3, c4;
};

// c0 + c1 V + c2 V^2 + c3 V^3 + c4 V^4, term by term from the left.
float EvalQuartic(const Quartic& q, float v) {
  const float v2 = v * v;
  const float v3 = v2 * v;
  const float v4 = v3 * v;
  return q.c0 + q.c1 * v + q.c2 * v2 + q.c3 * v3 + q.c4 * v4;
}

void ConvertVoltagePolynomial(const int16_t* raw, float* out, uint32_t count, float s, float o,
                              const Quartic& q) {
  ConvertWithNoData(raw, out, count, s, o, [q](int16_t r) { return EvalQuartic(q, R(r) * kVolt); });
}

}  // namespace

void ConvertSensorSamples(const CDBSensori* /*database*/, int16_t type, const int16_t* raw, float* out,
                          DrkSensorParameters p, uint32_t count, uint8_t& unknownType, float s, float o,
                          int32_t extra) {
  // Reset before the count test, so an empty call reports no unknown type.
  unknownType = 0;
  if (count == 0) return;
  switch (type) {
    case 0:
      return ConvertWithNoData(raw, out, count, GearedScale(p, s), o, U);
    case 1:
    case 93: {
      // The correction needs the marker and positive P3 and P4. P0 = 2, P1 = 10, P3 = 4 and P4 = 5
      // give s * 2 * 2.
      const float scale =
          p[4] > 0.0f && p[3] > 0.0f && p[2] == kMarker ? s * (p[1] / p[4]) * (p[3] / p[0]) : s;
      return ConvertWithNoData(raw, out, count, scale, o, [](int16_t r) { return U(r) / 10.0f; });
    }
    case 7:
    case 500: {
      float d = p[2] - p[0];
      // A nonzero P1 divides the span. P0 = 100, P1 = 10 and P2 = 600 give 50 counts per unit, so
      // raw 350 converts to 5 * s + o.
      if (p[1] != 0.0f) d = d / p[1];
      if (d == 0.0f) return Fill(out, count, o);
      const float p0 = p[0];
      return ForEachMeasured(raw, out, count, [=](int16_t r) { return (R(r) - p0) * s / d + o; });
    }
    case 8:
      return ConvertWithNoData(raw, out, count, s, o, [p](int16_t raw16) {
        const float r = R(raw16);
        // P0 is the zero point, with (P1, P2) and (P3, P4) as reference points. A sample on P3's
        // side of zero uses the second pair, any other the first. With 2000, 1000, -50, 3000, 40,
        // raw 2500 gives 20 and raw 1500 gives -25.
        const bool sameSide = (r >= p[0] && p[3] >= p[0]) || (r < p[0] && p[3] <= p[0]);
        const float den = sameSide ? p[3] - p[0] : p[1] - p[0];
        if (den == 0.0f) return 0.0f;
        return (r - p[0]) / den * (sameSide ? p[4] : p[2]);
      });
    case 10:
    case 78:
    case 198: {
      const float p0 = p[0];
      return ForEachMeasured(raw, out, count, [=](int16_t r) { return (R(r) - p0) * s / 437.0f + o; });
    }
    case 11:
    case 79: {
      const float p0 = p[0];
      // The same slope as the group above with the sign turned: a raw value above P0 lowers the
      // result.
      return ForEachMeasured(raw, out, count, [=](int16_t r) { return o - (R(r) - p0) * s / 437.0f; });
    }
    case 12:
      return ConvertByLookup(raw, out, count, s, o, Lambda12);
    case 17:
    case 72:
      return ConvertTwoPointVoltage(raw, out, count, p, s, o, kVolt);
    case 18:
    case 73:
      return ConvertTwoPointVoltage(raw, out, count, p, s, o, 0.01220703125f);
    case 46:
    case 74:
      return ConvertTwoPointVoltage(raw, out, count, p, s, o, 0.1220703125f);
    case 19:
    case 20:
    case 70: {
      const float p0 = p[0];
      return ConvertEvery(raw, out, count, s, o, [p0](int16_t r) { return R(r) * p0; });
    }
    case 30: {
      if (p[2] == 0.0f) return Fill(out, count, o);
      const float k = p[1] / p[2] * s;
      const float p0 = p[0];
      return ForEachMeasured(raw, out, count, [=](int16_t r) { return k * (R(r) - p0) + o; });
    }
    case 38: {
      if (p[2] == p[0]) return Fill(out, count, o);
      const float k = p[1] / (p[2] - p[0]);
      // The cut-off is scaled too, because it is compared with a value that already contains the
      // scale.
      const float floor = 15.0f * s;
      const float p0 = p[0];
      const float p3 = p[3];
      return ForEachMeasured(raw, out, count, [=](int16_t r) {
        // Clamped at 0 because a negative quotient has no real square root.
        const float q = std::max((R(r) - p0) * k, 0.0f);
        const float w = std::sqrt(q) * p3 * 50.399998f * s;
        // Small results collapse to the offset. With scale 1, P0 = 0, P1 = 1, P2 = 4096 and P3 =
        // 1, raw 1024 gives 25.2 plus the offset, while raw 256 gives 12.6 and so only the offset.
        return w < floor ? o : w + o;
      });
    }
    case 42: {
      const float k = s * 0.0012207031f / 0.028082998f;
      const float p0 = p[0];
      return ForEachMeasured(raw, out, count, [=](int16_t r) { return (R(r) - p0) * k + o; });
    }
    case 45:
      // Eight counts per unit: raw 2173 gives -10 and raw 2253 gives 0.
      return ConvertWithNoData(raw, out, count, s, o,
                               [](int16_t r) { return (R(r) - 2173.0f) * 0.125f - 10.0f; });
    case 52:
      return ConvertVoltagePolynomial(raw, out, count, s, o,
                                      {-0.3501648f, 1.4955662f, -0.3378383f, 0.1146052f, -0.0105788f});
    case 53:
      return ConvertVoltagePolynomial(raw, out, count, s, o,
                                      {-0.399594f, 1.46812f, 0.544192f, -0.150724f, 0.020045f});
    case 55:
      return ConvertVoltagePolynomial(raw, out, count, s, o,
                                      {125.782f, -58.3649f, 8.83473f, -0.104499f, 0.0f});
    case 58:
      return ConvertByLookup(raw, out, count, s, o, Lambda58);
    case 59:
      return ConvertVoltagePolynomial(raw, out, count, s, o,
                                      {154.0259f, -104.2671f, 46.17218f, -9.889624f, 0.7854f});
    case 60:
      return ConvertVoltagePolynomial(raw, out, count, s, o,
                                      {184.6464f, -139.0944f, 68.66177f, -15.35789f, 1.223773f});
    case 61:
      return ConvertVoltagePolynomial(raw, out, count, s, o,
                                      {217.5816f, -173.7124f, 100.0006f, -25.64879f, 2.284663f});
    case 67:
      return ConvertWithNoData(raw, out, count, s, o, U);
    case 68:
      // The last factor is 1 / 4096, so 4096 counts correspond to 22.5.
      return ConvertWithNoData(raw, out, count, s, o,
                               [](int16_t r) { return R(r) * 22.5f * 0.00024414062f; });
    case 75:
      // A falling line: raw 1040 gives 25, and every 4.9152 counts less adds 1.
      return ConvertWithNoData(raw, out, count, s, o,
                               [](int16_t r) { return (1040.0f - R(r)) / 4.9152f + 25.0f; });
    case 76:
      return ConvertWithNoData(raw, out, count, s, o,
                               [](int16_t r) { return R(r) * 0.00024414062f * 12.25f; });
    case 77: {
      float scale = s;
      // With the marker set, a zero P4 makes the scale 0 instead of dividing by it.
      if (p[2] == kMarker) scale = p[4] == 0.0f ? 0.0f : s * p[1] / p[4];
      return ConvertWithNoData(raw, out, count, scale, o, R);
    }
    case 5:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 87:
    case 88:
    case 94:
    case 97: {
      // Dereferenced without a null test because these case labels are the very types that have a
      // table. A type added here needs a table as well.
      const SCalibrationTable& table = *FindCalibrationTable(type);
      return ConvertByLookup(raw, out, count, s, o,
                             [&table](int16_t r) { return CalibratedValue(table, r); });
    }
    case 86:
    case 98:
    case 405:
    case 413:
    case 414:
    case 1000: {
      // The coefficients come from the parameters, lowest power first, and apply to millivolts;
      // the fixed polynomials in this switch work on volts.
      const Quartic q{p[0], p[1], p[2], p[3], p[4]};
      return ConvertWithNoData(raw, out, count, s, o,
                               [q](int16_t r) { return EvalQuartic(q, R(r) * kMilliVolt); });
    }
    case 89:
      return ConvertVoltagePolynomial(raw, out, count, s, o,
                                      {-0.1193169f, 0.48277232f, -0.0135828f, 0.00542116f, 0.0f});
    case 90: {
      // The parameter bytes are decoded once per call, not per sample.
      const GearCalibration points = GearCalibrationOf(p);
      return ConvertEvery(raw, out, count, s, o,
                          [&points](int16_t r) { return static_cast<float>(GearOf(points, r)); });
    }
    case 91:
      return ConvertWithNoData(raw, out, count, s, o, R);
    case 92:
    case 95:
    case 96:
      return ConvertWithNoData(raw, out, count, s, o, [](int16_t r) { return R(r) / 10.0f; });
    case 99:
    case 104:
      // Works on the whole run of samples at once, because a sample may keep the gear of the one
      // before it.
      return GearsWithHold(GearCalibrationOf(p), raw, out, count, s, o);
    case 337:
    case 338:
      // A zero `extra` selects the linear conversion; any other value selects the reciprocal
      // below.
      if (extra == 0) return ConvertEvery(raw, out, count, s, o, U);
      if (s == 0.0f) return;
      // Scale and offset belong to the denominator here: raw 50 with scale 2 and offset 0 gives
      // 0.01.
      return ForEachSample(raw, out, count, [=](int16_t r) { return 1.0f / (R(r) * s + o); });
    case 999: {
      const float p0 = p[0];
      const float range = p[1] - p[0];
      // Maps the full unsigned range onto P0..P1: raw 0 gives P0, and raw -1, read as 65535, gives
      // P1.
      return ConvertEvery(raw, out, count, s, o, [=](int16_t r) { return U(r) * range / 65535.0f + p0; });
    }
    case 998:
    case -1:
      return ConvertEvery(raw, out, count, s, o, U);
    default:
      // Only the flag distinguishes this from types 998 and -1: the output is still filled, from
      // the unsigned raw values.
      unknownType = 1;
      return ConvertEvery(raw, out, count, s, o, U);
  }
}

void ConvertPolynomialSamples(const int16_t* raw, float* out, uint32_t count, const SPolynomial& poly,
                              float scale, float offset, int32_t unitMode,
                              const SPolynomialThreshold& threshold) {
  // Mode 0 is linear and mode 1 reciprocal, the latter only with a positive scale. Anything else,
  // including a NaN scale in mode 1, gives zeros throughout.
  if (unitMode != 0 && !(unitMode == 1 && scale > 0.0f)) return Fill(out, count, 0.0f);
  const SPolynomialThreshold t = threshold;
  const bool reciprocal = unitMode == 1;
  ForEachMeasured(raw, out, count, [=](int16_t raw16) {
    const float r = R(raw16);
    const float r2 = r * r;
    const float r3 = r2 * r;
    const float r4 = r3 * r;
    const float p = poly.c0 + poly.c1 * r + poly.c2 * r2 + poly.c3 * r3 + poly.c4 * r4;
    // The test uses the bare polynomial, before scale and offset, and a rejected sample becomes 0
    // rather than the offset. A NaN fails either comparison and is rejected too.
    if (t.on && !(t.below ? p < t.threshold : p > t.threshold)) return 0.0f;
    const float v = p * scale + offset;
    // A zero value stays 0 in reciprocal mode instead of becoming infinite.
    return !reciprocal ? v : (v == 0.0f ? 0.0f : 1.0f / v);
  });
}

SPolynomialThreshold PolynomialThresholdFor(int32_t sensorCode, int32_t unitMode) {
  // Sensor 335 keeps polynomial values below 2.5. Sensor 338 keeps those above 0.5, but only in a
  // nonzero unit mode; other sensors have no threshold.
  if (sensorCode == 335) return {true, true, 2.5f};
  if (sensorCode == 338) return {unitMode != 0, false, unitMode != 0 ? 0.5f : 0.0f};
  return {false, true, 0.0f};
}
