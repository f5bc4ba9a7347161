#pragma once
// The catalogue's entries as constant data; measured_objects.h builds the catalogue from them.
#include <array>
#include <cstddef>
#include <cstdint>

struct SMeasuredObjectRow {
  uint32_t code;
  const char16_t* familyName;
  const char16_t* name;
  uint8_t flags[5];
  const char16_t* unit;
};

inline constexpr std::size_t kMeasuredObjectCount = 459;
extern const std::array<SMeasuredObjectRow, kMeasuredObjectCount> MeasuredObjectRows;
