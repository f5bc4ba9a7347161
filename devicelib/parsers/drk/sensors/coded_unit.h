#pragma once
// The 10-byte unit field of a DRK measure: plain text, or a coded reference to a unit of the
// sensor database (first byte TAB: digits; first byte VT: binary).
#include <cstdint>
#include <string_view>

// The field's bytes as stored; it may be shorter than 10 bytes or lack its NUL. Bytes beyond
// the view read as 0.
using DrkUnitField = std::string_view;

inline constexpr size_t kDrkUnitFieldSize = 10;

struct SCodedUnit {
  int32_t unitId = -1;  // the unit key
  int32_t decimals = 1;
  int32_t kind = -1;  // a sensor unit that overrides the sensor type's, when above 0
};

// true when the field is coded and readable; `unit` holds what was read (defaults otherwise).
bool ParseCodedUnit(DrkUnitField field, SCodedUnit& unit);
