#pragma once
// The constant tables behind the sensor database: unit names, unit keys, conversions between
// unit codes, sensor types and characteristic curves. Constant-initialised data; the database
// copies them into its maps when it is built.
#include <cstddef>
#include <cstdint>
#include <span>

// A value in the source unit times factor plus offset gives the target unit. Mode 1 marks the
// rows after which the polynomial conversion outputs the reciprocal; it is kept as data, and
// the conversion honours it only where the target is a pace (see sensori.cpp).
struct SUnitConversion {
  float factor = 1.0f;
  float offset = 0.0f;
  int32_t mode = 0;
};

// Conversion kinds of a sensor type.
inline constexpr uint8_t kSensorKindPolynomial = 1;

// For kind 1 the value of a raw sample x is a0 + a1 x + a2 x^2 + a3 x^3 + a4 x^4. Rows whose
// calibration we were not given have no coefficients (hasCoefficients false) and convert by
// their sensor code's formula instead.
struct SSensorType {
  int32_t id = 0;
  uint8_t unit = 0;
  uint8_t kind = 0;
  float a4 = 0.0f, a3 = 0.0f, a2 = 0.0f, a1 = 0.0f, a0 = 0.0f;
  bool hasCoefficients = false;
};

struct SSensorCurvePoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct SSensorCurve {
  int32_t head[3] = {0, 0, 0};
  SSensorCurvePoint points[14] = {};
  int32_t last = 0;
};

struct SUnitNameRow {
  uint8_t code;
  const char* name;  // UTF-8
};

// Keys first..last (inclusive) all map to one unit code.
struct SUnitKeyRange {
  int32_t first;
  int32_t last;
  uint8_t code;
};

struct SUnitConversionRow {
  uint8_t source;
  uint8_t target;
  SUnitConversion conversion;
};

struct SSensorCurveRow {
  uint8_t code;
  SSensorCurve curve;
};

// The key of the conversion from a source to a target unit code.
constexpr int32_t UnitConversionKey(uint8_t source, uint8_t target) {
  return static_cast<int32_t>(source) | (static_cast<int32_t>(target) << 16);
}

std::span<const SUnitNameRow> UnitNameRows();
std::span<const SUnitKeyRange> UnitKeyRanges();
std::span<const SUnitConversionRow> UnitConversionRows();
// Every sensor type in insertion order, with the coefficients we have.
std::span<const SSensorType> SensorTypeRows();
std::span<const SSensorCurveRow> SensorCurveRows();
