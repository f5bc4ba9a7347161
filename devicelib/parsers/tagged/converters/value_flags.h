#pragma once
// How a conversion reports a sample that carries no measurement. Integer samples use three
// reserved raw codes, floats NaN and infinity.
#include <cstdint>

// The flag word (ValueSpecialFlags) of a conversion.
constexpr uint32_t kValueError = 1;       // not available or outside the field's coded range
constexpr uint32_t kValueMissing = 2;     // 0xCFFE
constexpr uint32_t kValueOverRange = 4;   // 0xCFFF, infinity
constexpr uint32_t kValueNotANumber = 8;  // 0xCFFD, NaN

// The reserved codes, compared as 16-bit patterns (signed and unsigned alike).
inline uint32_t SpecialFlags16(uint16_t raw) {
  switch (raw) {
    case 0xCFFD:
      return kValueNotANumber;
    case 0xCFFE:
      return kValueMissing;
    case 0xCFFF:
      return kValueOverRange;
    default:
      return 0;
  }
}

// The same codes as 32-bit patterns.
inline uint32_t SpecialFlags32(uint32_t raw) {
  switch (raw) {
    case 0xFFFFCFFDu:
      return kValueNotANumber;
    case 0xFFFFCFFEu:
      return kValueMissing;
    case 0xFFFFCFFFu:
      return kValueOverRange;
    default:
      return 0;
  }
}
