/*
 * Turns the raw bytes of one sample into a scaled number, and picks by data type which functions a
 * conversion uses for its value and its texts. ChooseCallbacksByDataType stores the picks as
 * pointers in the SConversion. The value functions share one signature: each reads the sample,
 * sets flags, and leaves them at zero for an ordinary value. Scale, offset and descriptor code are
 * read at each call, but the width is read while choosing, so it must be set before.
 */
#include "parsers/tagged/converters/value_callbacks.h"

#include <cmath>

#include "core/numeric/raw_sample.h"
#include "gps/gps_records.h"
#include "parsers/tagged/converters/value_flags.h"
#include "parsers/tagged/converters/value_texts.h"

namespace {

float Linear(const SConversion& c, float raw) {
  return raw * c.scale + c.offset;
}

float ValueInt32(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const int32_t r = ReadI32(raw);
  // The reserved codes are bit patterns, so the number is tested unsigned: 0xFFFFCFFF would read
  // as -12289 here.
  flags = SpecialFlags32(static_cast<uint32_t>(r));
  // A reserved code gives a plain 0, without the offset, so it can't pass for a measured value.
  return flags ? 0.0f : Linear(c, static_cast<float>(r));
}

float ValueInt16(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const int16_t r = ReadI16(raw);
  flags = SpecialFlags16(static_cast<uint16_t>(r));
  return flags ? 0.0f : Linear(c, static_cast<float>(r));
}

float ValueInt8(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return Linear(c, static_cast<float>(ReadI8(raw)));
}

float ValueUInt32(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const uint32_t r = ReadU32(raw);
  flags = SpecialFlags32(r);
  if (flags) return 0.0f;
  // Worked out in double and narrowed once at the end, because a float holds 24 significant bits
  // and would round a large 32-bit count before scaling.
  return static_cast<float>(static_cast<double>(r) * c.scale + c.offset);
}

float ValueUInt16(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const uint16_t r = ReadU16(raw);
  flags = SpecialFlags16(r);
  return flags ? 0.0f : Linear(c, static_cast<float>(r));
}

float ValueUInt8(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return Linear(c, static_cast<float>(ReadU8(raw)));
}

float ValueFloat(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const float r = ReadF32(raw);
  // Infinity gets a flag of its own, apart from NaN, and neither reaches the scaling.
  flags = std::isnan(r) ? kValueNotANumber : std::isinf(r) ? kValueOverRange : 0;
  return flags ? 0.0f : Linear(c, r);
}

float ValueZero(const SConversion&, const uint8_t*, uint32_t& flags) {
  flags = 0;
  return 0.0f;
}

float ValueGear(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  const int16_t r = ReadI16(raw);
  flags = SpecialFlags16(static_cast<uint16_t>(r));
  // Zero is a real gear, shown as N, so a special sample answers -10, which the gear text shows as
  // a dash.
  if (flags) return -10.0f;
  // Lower numbers are raised to -10, so -300 gives -10 too; there is no upper limit.
  return static_cast<float>(r < -10 ? -10 : r);
}

float ValueBitNumbers(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  const uint8_t bits = ReadU8(raw);
  uint32_t number = 0;
  // Appends the number of each set bit as a decimal digit, lowest first: 0x05 has bits 1 and 3 and
  // gives 13. All eight bits give 12345678, which a float still holds exactly.
  for (uint32_t bit = 1; bit <= 8; ++bit)
    if (bits & (1u << (bit - 1))) number = number * 10 + bit;
  return Linear(c, static_cast<float>(number));
}

bool IsGearCode(uint32_t code) {
  // The low seven bits are the quantity and the next eight the object: 0x606 = 12 * 128 + 6
  // matches the pair, while quantity 31 matches with any object.
  const uint32_t quantity = code & 0x7F;
  const uint32_t object = (code >> 7) & 0xFF;
  return (quantity == 6 && object == 12) || quantity == 31;
}

float ValueTextedGear(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  const int16_t r = ReadI16(raw);
  // Other codes give the bare number; neither path applies scale or offset.
  if (!IsGearCode(c.descriptorCode)) return static_cast<float>(r);
  // The text follows the 16-bit number, so its first character is at byte 2.
  const char ch = static_cast<char>(raw[2]);
  if (ch >= '0' && ch <= '9') return static_cast<float>(ch - '0');
  if (ch == 'N') return 0.0f;
  if (ch == 'R') return -1.0f;
  return static_cast<float>(r);
}

float ValueTextedInt16(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return static_cast<float>(ReadI16(raw));
}

float ValueHalf(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const uint16_t r = ReadU16(raw);
  // Both infinity patterns of the half format serve as markers here, so they are caught before
  // decoding: the positive one as over range, the negative one as missing.
  if (r == 0x7C00) {
    flags = kValueOverRange | kValueNotANumber;
    return 0.0f;
  }
  if (r == 0xFC00) {
    flags = kValueMissing;
    return 0.0f;
  }
  flags = 0;
  return Linear(c, HalfToFloat(r));
}

// Shared by both readings of a double, so the float and the double result always agree on which
// samples are special.
uint32_t DoubleFlags(double r) {
  return std::isnan(r) ? kValueNotANumber : std::isinf(r) ? kValueOverRange : 0;
}

float ValueDoubleAsFloat(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const double r = ReadF64(raw);
  flags = DoubleFlags(r);
  return flags ? 0.0f : Linear(c, static_cast<float>(r));
}

double ValueDouble(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  const double r = ReadF64(raw);
  flags = DoubleFlags(r);
  // Stays in double throughout, keeping digits that the float version above loses.
  return flags ? 0.0 : r * c.scale + c.offset;
}

}  // namespace

// Needs at least 52 bytes, since the satellite count is at byte 51. An invalid fix or fewer than 4
// satellites gives 0 with no flag and no offset.
float ValueGpsFixSpeed(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  if (!IsValidFixType(raw[14]) || raw[51] < 4) return 0.0f;
  // Held as doubles because the square of a large 32-bit component would overflow an integer.
  const double x = ReadI32(raw + 32), y = ReadI32(raw + 36), z = ReadI32(raw + 40);
  // The length of the vector is scaled: components 300, 400 and 0 give 500, then 18 before the
  // unit's own scale and offset.
  return static_cast<float>(std::sqrt(x * x + y * y + z * z) * 0.036 * c.scale + c.offset);
}

void ChooseCallbacksByDataType(SConversion& c, uint32_t dataType) {
  // All four pointers are reset first, so a conversion used again for another type keeps nothing
  // from the last one.
  c.value = nullptr;
  c.doubleValue = nullptr;
  c.specialText = nullptr;
  c.text = FormatDefaultText;
  switch (dataType) {
    case 0:
      c.value = ValueInt32;
      c.text = FormatInt32Text;
      c.specialText = FormatSpecialValue;
      break;
    case 1:
      c.value = ValueInt16;
      c.text = FormatInt16Text;
      c.specialText = FormatSpecialValue;
      break;
    case 2:
      c.value = ValueInt8;
      c.text = FormatInt8Text;
      break;
    case 3:
      c.value = ValueUInt32;
      c.text = FormatUInt32Text;
      c.specialText = FormatSpecialValue;
      break;
    case 4:
      c.value = ValueUInt16;
      c.text = FormatUInt16Text;
      c.specialText = FormatSpecialValue;
      break;
    case 5:
      c.value = ValueUInt8;
      c.text = FormatUInt8Text;
      break;
    case 6:
      c.value = ValueFloat;
      c.text = FormatFixedNumber;
      c.specialText = FormatSpecialValue;
      break;
    case 7:
    case 22:
      c.value = ValueZero;
      c.text = FormatLapRecord;
      break;
    case 8:
      c.value = ValueGpsFixSpeed;
      c.text = FormatGpsFixStatus;
      break;
    case 9:
      c.value = ValueZero;
      c.text = FormatNavSolStatus;
      break;
    case 10:
      c.value = ValueZero;
      c.text = FormatDateTimeTitle;
      break;
    case 11:
      c.value = ValueGear;
      c.text = FormatGearLetter;
      c.specialText = FormatSpecialValue;
      break;
    case 12:
      c.value = ValueInt32;
      // The layout is fixed at this moment; a later change of width takes effect only when the
      // choice is made again.
      c.text = c.width == 5 ? FormatLapTimeShort : FormatLapTime;
      c.specialText = FormatSpecialValue;
      break;
    case 13:
      c.value = ValueBitNumbers;
      c.text = FormatFixedNumber;
      break;
    case 15:
      c.value = ValueTextedGear;
      c.text = FormatText8From2;
      break;
    case 16:
      c.value = ValueTextedInt16;
      c.text = FormatText32From2;
      break;
    case 17:
      c.value = ValueZero;
      c.text = FormatLap1GTitle;
      break;
    case 18:
      c.value = ValueZero;
      c.text = FormatSvInfoTitle;
      break;
    case 20:
      c.value = ValueHalf;
      c.text = FormatFixedNumber;
      c.specialText = FormatSpecialValue;
      break;
    case 21:
      c.value = ValueInt32;
      // Same value as type 0, but its text carries the letter of a coordinate.
      c.text = FormatFixedNumberSuffixed;
      c.specialText = FormatSpecialValue;
      break;
    case 24:
      c.value = ValueInt32;
      c.text = c.width > 5 ? FormatTimeDifferenceWide : FormatTimeDifference;
      c.specialText = FormatSpecialValue;
      break;
    case 31:
      c.value = ValueZero;
      c.text = FormatMillisecondsAt4;
      break;
    case 32:
      c.value = ValueInt32;
      c.text = FormatMilliseconds;
      c.specialText = FormatSpecialValue;
      break;
    case 36:
      // A pure text type: the value pointer stays null, so there is no number to convert.
      c.text = FormatText8;
      break;
    case 40:
      c.value = ValueDoubleAsFloat;
      // The one type with a double function of its own; for the others this pointer stays null.
      c.doubleValue = ValueDouble;
      c.text = FormatFixedDouble;
      c.specialText = FormatSpecialValue;
      break;
    default:
      // Unlisted types keep a null value function and the default text.
      break;
  }
}
