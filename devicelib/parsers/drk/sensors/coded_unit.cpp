/*
 * Decodes a unit field by its first byte: a vertical tab selects a packed binary word, a tab
 * selects decimal digits, and any other first byte is refused. Both layouts read through ByteAt,
 * which gives 0 past the end, so short fields need no length checks of their own.
 */
#include "parsers/drk/sensors/coded_unit.h"

namespace {

constexpr char kTab = 9;
constexpr char kVerticalTab = 11;

uint8_t ByteAt(DrkUnitField field, size_t i) {
  return i < field.size() ? static_cast<uint8_t>(field[i]) : 0;
}

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(uint8_t c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

// A decimal number in bytes first..first+length-1 as the C library reads one: leading white
// space and a sign, then digits up to the first other byte; false without a digit.
bool ReadNumber(DrkUnitField field, size_t first, size_t length, int32_t& value) {
  size_t i = first;
  const size_t end = first + length;
  while (i < end && IsBlank(ByteAt(field, i))) ++i;
  bool negative = false;
  if (i < end && (ByteAt(field, i) == '+' || ByteAt(field, i) == '-')) negative = ByteAt(field, i++) == '-';
  if (i >= end || !IsDigit(ByteAt(field, i))) return false;
  int32_t v = 0;
  for (; i < end && IsDigit(ByteAt(field, i)); ++i) v = v * 10 + (ByteAt(field, i) - '0');
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool ParseCodedUnit(DrkUnitField field, SCodedUnit& unit) {
  unit = SCodedUnit{};
  if (field.empty()) return false;
  if (field[0] == kVerticalTab) {
    // Little-endian word: the low 12 bits are the unit key and the top 4 the decimals. Bytes 0x34
    // 0x21 give 0x2134, so key 308 and 2 decimals.
    const uint16_t word = static_cast<uint16_t>(ByteAt(field, 1) | (ByteAt(field, 2) << 8));
    unit.unitId = word & 0x0FFF;
    unit.decimals = word >> 12;
    unit.kind = ByteAt(field, 9);
    return true;
  }
  if (field[0] != kTab) return false;
  if (!ReadNumber(field, 1, 4, unit.unitId)) {
    unit.unitId = -1;
    return false;
  }
  // The key is already stored here, so a missing decimals digit returns false with that key and
  // the default decimals.
  if (!IsDigit(ByteAt(field, 5))) return false;
  unit.decimals = ByteAt(field, 5) - '0';
  // The kind is optional: a field without a readable one still succeeds.
  if (ByteAt(field, 6) == 0 || !ReadNumber(field, 6, 3, unit.kind)) unit.kind = -1;
  return true;
}
