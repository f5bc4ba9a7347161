#pragma once
// Raw 16-bit DRK samples to values: by sensor type code (ConvertSensorSamples) or by a
// calibration polynomial of the sensor database (ConvertPolynomialSamples). Both end with the
// unit's scale and offset. Everything is computed in single precision, in the order written.
#include <cstdint>
#include <span>

class CDBSensori;

// The five sensor parameters of a measure. The gear types read the same 20 bytes as ten
// unsigned 16-bit calibration points.
using DrkSensorParameters = std::span<const float, 5>;

// Raw values 0x8000..0xCFFF carry no measurement.
constexpr bool IsNoDataRaw(int16_t raw) {
  return raw <= -12289;
}

// Writes count values to out. unknownType is set to 1 for a type code with no formula (the
// samples then convert as unsigned values), else 0. extra matters only to types 337 and 338.
// The database is not read.
void ConvertSensorSamples(const CDBSensori* database, int16_t type, const int16_t* raw, float* out,
                          DrkSensorParameters params, uint32_t count, uint8_t& unknownType, float scale,
                          float offset, int32_t extra);

struct SPolynomial {
  float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
};

struct SPolynomialThreshold {
  bool on = false;
  bool below = true;  // keep values below the threshold, else those above it
  float threshold = 0.0f;
};

// Unit mode 0: p x scale + offset; 1 (with scale above 0): 1 / (p x scale + offset), 0 where that
// is 0; any other mode, or mode 1 with scale not above 0: every output 0.
void ConvertPolynomialSamples(const int16_t* raw, float* out, uint32_t count, const SPolynomial& poly,
                              float scale, float offset, int32_t unitMode,
                              const SPolynomialThreshold& threshold);

// The threshold switches a sensor type's code selects (335, 338, else off).
SPolynomialThreshold PolynomialThresholdFor(int32_t sensorCode, int32_t unitMode);
