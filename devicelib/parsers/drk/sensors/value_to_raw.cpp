#include "parsers/drk/sensors/value_to_raw.h"

#include <algorithm>

#include "units/units_manager.h"

void DrkValueToRaw(int16_t&, int16_t& measureKind, const float*, int16_t* raw, std::span<float, 5>,
                   uint32_t count, IUserUnitOfMeasureManager&) {
  measureKind = 1;
  std::fill(raw, raw + count, 0);
}

void DrkValueToRaw(int16_t& typeCode, int16_t& measureKind, const float* values, int16_t* raw,
                   std::span<float, 5> params, uint32_t count) {
  DrkValueToRaw(typeCode, measureKind, values, raw, params, count, CUserUnitsOfMeasureMgr::Instance());
}

void DrkValueToRawLinear(const float*, int16_t* raw, std::span<const float, 5>, uint32_t count) {
  std::fill(raw, raw + count, 0);
}

void DrkValueToRawQuadratic(const float*, int16_t* raw, std::span<const float, 5>, uint32_t count,
                            IUserUnitOfMeasureManager&) {
  std::fill(raw, raw + count, 0);
}

int16_t DrkSensorMeasureKind(int16_t) {
  return 1;
}
int16_t DrkRawFromValue(float) {
  return 0;
}
