/*
 * Turns physical values into 16-bit raw samples with one formula per sensor type. DrkValueToRaw
 * first settles the type code and its measure kind, then picks the formula, and Each passes every
 * result through DrkRawFromValue, so all types share one rule for truncation and overflow. Some
 * types also have their code, kind and parameters replaced, so callers must decode with the values
 * left after the call, not the ones they passed in. Formulas that depend on user units read their
 * factors from the units manager at the time of the call.
 */
#include "parsers/drk/sensors/value_to_raw.h"

#include <cmath>

#include "parsers/drk/sensors/sensori.h"
#include "units/units_manager.h"

namespace {

constexpr int16_t kLinearType = 70;

// Both arrays must hold count elements; a count of 0 touches neither. The formulas need no
// overflow checks of their own, because DrkRawFromValue handles any float.
template <typename F>
void Each(const float* values, int16_t* raw, uint32_t count, F f) {
  for (uint32_t i = 0; i < count; ++i) raw[i] = DrkRawFromValue(f(values[i]));
}

// Re-expresses the measure as the linear type 70 with one scale factor.
void MakeLinear(int16_t& typeCode, int16_t& measureKind, std::span<float, 5> params, float step,
                bool retype) {
  // Without retype the code and kind stay, yet the parameters are still replaced, so the caller's
  // original ones are lost either way.
  if (retype) {
    typeCode = kLinearType;
    measureKind = 1;
  }
  params[0] = step;
  for (size_t i = 1; i < params.size(); ++i) params[i] = 0.0f;
}

}  // namespace

int16_t DrkRawFromValue(float value) {
  // Outside the signed 32-bit range (and for NaN) the integer is -2147483648, low 16 bits 0.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  // The cast is defined only because of the range check above. Going through unsigned then keeps
  // the low bits: 70000 is 0x11170, which leaves 0x1170, or 4464, and -1.9 becomes -1.
  const auto whole = static_cast<int32_t>(value);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
}

// This is the kind before any rewriting: types 5, 52 and 53 get 2 or 6 here, but DrkValueToRaw
// then turns them into type 70 with kind 1.
int16_t DrkSensorMeasureKind(int16_t typeCode) {
  switch (typeCode) {
    case 0:
      return 4;
    case 1:
    case 38:
    case 93:
      return 3;
    case 5:
      return 2;
    case 67:
      return 5;
    case 77:
      return 7;
    case 52:
    case 53:
    case 72:
    case 73:
    case 74:
    case 89:
      return 6;
    default:
      return 1;  // the rest of the kind table, and codes it does not list
  }
}

void DrkValueToRawLinear(const float* values, int16_t* raw, std::span<const float, 5> params,
                         uint32_t count) {
  const float p0 = params[0];
  // P0 is not checked: a zero gives an infinite or NaN quotient, which is stored as 0.
  Each(values, raw, count, [p0](float v) { return v / p0; });
}

void DrkValueToRawQuadratic(const float* values, int16_t* raw, std::span<const float, 5> p, uint32_t count,
                            IUserUnitOfMeasureManager& units) {
  const float kmh = KmhPerSpeedUnit(units);
  Each(values, raw, count, [&](float v) {
    // Squaring drops the sign, so v and -v give the same raw sample. With e = 2, P0 = 100, P1 =
    // 300 and P2 = 4 the result is 4 * 200 / 4 + 100 = 300.
    const float e = v / kmh / (p[3] * 50.399998f);
    return e * e * (p[1] - p[0]) / p[2] + p[0];
  });
}

void DrkValueToRaw(int16_t& typeCode, int16_t& measureKind, const float* values, int16_t* raw,
                   std::span<float, 5> p, uint32_t count, IUserUnitOfMeasureManager& units) {
  // The renaming must come before the kind lookup and the switch. Neither 82 nor 84 has a case
  // below, so both end in the default branch.
  if (typeCode == 54) typeCode = 82;
  if (typeCode == 56) typeCode = 84;
  measureKind = DrkSensorMeasureKind(typeCode);
  const float p0 = p[0];
  switch (typeCode) {
    case 0:
    case 998:
      return Each(values, raw, count, [](float v) { return v; });
    case 1:
      return Each(values, raw, count, [](float v) { return v * 10.0f; });
    case 5:
    case 14:
    case 57:
      // The step written to P0 must equal the divisor used below, or decoding would scale the
      // samples wrongly: 12.34 is stored as 123 and reads back as 12.3.
      MakeLinear(typeCode, measureKind, p, 0.1f, true);
      return Each(values, raw, count, [](float v) { return v / 0.1f; });
    case 7:
    case 30:
    case 55:
    case 59:
    case 60:
    case 61:
      MakeLinear(typeCode, measureKind, p, 0.01f, true);
      return Each(values, raw, count, [](float v) { return v / 0.01f; });
    case 12:
    case 52:
    case 53:
    case 58:
      MakeLinear(typeCode, measureKind, p, 0.001f, true);
      return Each(values, raw, count, [](float v) { return v / 0.001f; });
    case 8: {
      const float mm = *units.GetShortLengthFactor();
      return Each(values, raw, count, [&](float v) {
        // Two straight lines meet at P0, with P3 and P4 setting the slope for positive lengths and
        // P1 and P2 for negative ones. With P0 = 2000, P3 = 4000 and P4 = 50, w = 25 gives 3000. A
        // zero span gives raw 0, not P0.
        const float w = v * mm;
        if (w >= 0.0f) return p[4] == 0.0f ? 0.0f : (p[3] - p[0]) * w / p[4] + p[0];
        return p[2] == 0.0f ? 0.0f : (p[1] - p[0]) * w / p[2] + p[0];
      });
    }
    case 9: {
      const float pf = *units.GetPressureFactor();
      return Each(values, raw, count, [&](float v) { return pf * v * p[2] / p[1] + p[0]; });
    }
    case 10:
    case 78:
    case 198:
      return Each(values, raw, count, [p0](float v) { return v * 437.0f + p0; });
    case 11:
    case 79:
      // The mirror image of type 10: with P0 = 1000 a value of 2 gives 126 here and 1874 there.
      return Each(values, raw, count, [p0](float v) { return p0 - v * 437.0f; });
    case 17:
      // 4096 counts cover 5 units, so 2.5 gives 2048.
      return Each(values, raw, count, [](float v) { return v * 4096.0f / 5.0f; });
    case 18:
      return Each(values, raw, count, [](float v) { return v * 4096.0f / 50.0f; });
    case 38:
      return DrkValueToRawQuadratic(values, raw, p, count, units);
    case 42:
      return Each(values, raw, count, [p0](float v) { return v * 0.028082998f / 0.0012207031f + p0; });
    case 45: {
      const float scale = *units.GetTemperatureScale();
      const float offset = *units.GetTemperatureOffset();
      // The user's offset and scale are undone before 273.15 is added. With scale 1 and offset 0,
      // 26.85 becomes 300, then 3, then 2457 counts.
      return Each(values, raw, count,
                  [=](float v) { return ((v - offset) / scale + 273.15f) * 0.01f * 4096.0f / 5.0f; });
    }
    case 46:
      return Each(values, raw, count, [](float v) { return v * 4096.0f / 500.0f; });
    case 68:
      return Each(values, raw, count, [](float v) { return v * 4096.0f / 22.5f; });
    case 999: {
      if (p[1] == p[0]) return Each(values, raw, count, [](float) { return 0.0f; });
      const float range = p[1] - p[0];
      // The range spreads over 65535 counts, so its upper part wraps to negative samples: a value
      // equal to P1 gives 65535, stored as -1.
      return Each(values, raw, count, [=](float v) { return (v - p0) * 65535.0f / range; });
    }
    default:
      // The type code and table kind survive here, but the parameters become the 0.01 step like
      // those of a retyped measure.
      MakeLinear(typeCode, measureKind, p, 0.01f, false);
      return Each(values, raw, count, [](float v) { return v / 0.01f; });
  }
}

void DrkValueToRaw(int16_t& typeCode, int16_t& measureKind, const float* values, int16_t* raw,
                   std::span<float, 5> params, uint32_t count) {
  DrkValueToRaw(typeCode, measureKind, values, raw, params, count, CUserUnitsOfMeasureMgr::Instance());
}
