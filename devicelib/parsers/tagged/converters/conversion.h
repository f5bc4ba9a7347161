#pragma once
// The conversion record of one channel's converter: where the value sits in a sample, the unit
// whose scale and offset turn the raw number into the user's unit, the text settings, and the
// callbacks chosen once by data type.
#include <cstdint>

struct SUnitDescriptor;
struct SConversion;

constexpr uint32_t kValueTextSize = 32;  // every value text fits this buffer with its terminator

// Each callback gets the raw pointer already moved to the value offset. flags receives the
// ValueSpecialFlags of the sample.
using ValueFn = float (*)(const SConversion& conversion, const uint8_t* raw, uint32_t& flags);
using DoubleValueFn = double (*)(const SConversion& conversion, const uint8_t* raw, uint32_t& flags);
// Writes into a zeroed buffer of kValueTextSize bytes; answers the flags, 0 for a plain value text.
using TextFn = uint32_t (*)(const SConversion& conversion, const uint8_t* raw, char* text);
// The text of a special value; length is the field width, or -1 for no cut.
using SpecialTextFn = void (*)(uint32_t flags, char* text, int32_t length, const uint8_t* raw);

struct SConversion {
  uint32_t valueOffset = 0;
  const SUnitDescriptor* unit = nullptr;
  // The unit's scale and offset, read once from the unit record (which never changes after load).
  float scale = 1.0f;
  float offset = 0.0f;
  uint32_t width = 0;
  uint32_t decimals = 0;
  uint32_t fillMode = 0;        // 1 shift left and fill blanks, 2 shift left and cut, else blank in place
  uint32_t functionCode = 0;    // the code the converter was made for (suffix letters, gear codes)
  uint32_t descriptorCode = 0;  // the descriptor's own fp_code
  uint32_t dataType = 0;        // the data type the callbacks were chosen for
  ValueFn value = nullptr;
  DoubleValueFn doubleValue = nullptr;
  TextFn text = nullptr;
  SpecialTextFn specialText = nullptr;
};
