#pragma once
// The device's unit vocabulary numbered: text to code and back. Also ContainsInt, a scan of the
// first entries of an integer array.
#include <array>
#include <cstddef>
#include <cstdint>

struct UnitCodeRow {
  const char* text;
  uint32_t code;
};

inline constexpr std::size_t kUnitCodeRowCount = 110;
extern const std::array<UnitCodeRow, kUnitCodeRowCount> UnitCodeTable;

// -1 for a null or empty text, or one that no row holds (compared byte for byte).
int32_t UnitCodeFromText(const char* text);
// Null for a code above 108 or one that no row holds.
const char* UnitTextFromCode(uint32_t code);
// 1 when one of the first count entries equals key, else 0.
int ContainsInt(int32_t key, const int32_t* values, uint64_t count);
