#include "parsers/drk/sensors/raw_conversion.h"

#include <algorithm>

void ConvertSensorSamples(const CDBSensori*, int16_t, const int16_t*, float* out, DrkSensorParameters,
                          uint32_t count, uint8_t& unknownType, float, float offset, int32_t) {
  unknownType = 0;
  std::fill(out, out + count, offset);
}

void ConvertPolynomialSamples(const int16_t*, float* out, uint32_t count, const SPolynomial&, float,
                              float offset, int32_t, const SPolynomialThreshold&) {
  std::fill(out, out + count, offset);
}

SPolynomialThreshold PolynomialThresholdFor(int32_t, int32_t) {
  return {};
}
