/*
 * Resets a math-channel definition by clearing every byte first, so its members must stay plain
 * data.
 */
#include "parsers/drk/loader/math_definition.h"

#include <cstring>

void DrkMathDefinition::Init() {
  std::memset(this, 0, sizeof *this);
  std::memcpy(name, "New Channel", sizeof "New Channel");
  std::memcpy(unit, "unit", sizeof "unit");
  kind = 1;
  rateCode = 2;
  sensorByte113 = 2;
}
