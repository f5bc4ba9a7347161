/*
 * Turns raw samples into short, zero-terminated texts in a buffer the caller provides. The
 * callbacks read the sample at the raw pointer, test it for reserved codes where the form has
 * them, and return those flags, or 0 when a normal text was written. Scaled numbers with a fixed
 * number of decimals all end in WriteFixedNumber, which places the digits itself, while times are
 * first cut into parts by SplitMs and then printed with integer formats. Nothing is kept between
 * calls, so a result depends only on the conversion and the sample bytes.
 */
#include "parsers/tagged/converters/value_texts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/numeric/raw_sample.h"
#include "gps/gps_records.h"
#include "parsers/tagged/converters/float_to_int.h"
#include "parsers/tagged/converters/value_flags.h"

namespace {

// Integer-only formats: their output does not depend on the locale.
__attribute__((format(printf, 2, 3))) void Print(char* text, const char* format, ...) {
  // The bound is kValueTextSize whatever the destination is, so a smaller destination works only
  // when its text is known to fit.
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, kValueTextSize, format, args);
  va_end(args);
}

void Copy(char* text, const char* s) {
  Print(text, "%s", s);
}

// A special value of an integer or number form: through the conversion's special-value text,
// else "?".
uint32_t SpecialText(const SConversion& c, uint32_t flags, int32_t length, const uint8_t* raw, char* text) {
  // The special-text callback is optional. The flags are handed back unchanged so that a caller
  // can write the text and return in one statement.
  if (c.specialText)
    c.specialText(flags, text, length, raw);
  else
    Copy(text, "?");
  return flags;
}

struct TimeParts {
  int32_t h, m, s, c;
};

// Splits milliseconds into hours, minutes, seconds and hundredths, cutting and not rounding:
// 3723456 gives 1, 2, 3 and 45. Division truncates toward zero, so a negative time gives parts
// that are negative or zero (-61230 gives 0, -1, -1, -23), and callers that accept such times must
// take absolute values.
TimeParts SplitMs(int32_t t) {
  TimeParts p;
  p.h = t / 3600000;
  p.m = t / 60000 - 60 * p.h;
  p.s = (t % 60000) / 1000;
  p.c = (t % 1000) / 10;
  return p;
}

// Copies at most the sample's own bytes, up to 31 characters.
void CopyBounded(char* text, const uint8_t* src, size_t size) {
  // The source needs no terminator: the copy ends at its first zero byte, at size, or where the
  // text buffer has just room for the final zero.
  size_t n = 0;
  while (n < size && n < kValueTextSize - 1 && src[n] != 0) ++n;
  std::memcpy(text, src, n);
  text[n] = 0;
}

uint32_t GpsStatus(uint8_t gpsFix, uint8_t satellites, char* text) {
  if (IsValidFixType(gpsFix) && satellites < 250) {
    // The satellite count matters only from fix type 3 up: a valid type 3 with 5 satellites reads
    // "GPS Weak", while a lower type reads "GPS Search" with any count below 250.
    if (gpsFix < 3)
      Copy(text, "GPS Search");
    else if (satellites < 4)
      Copy(text, "GPS Low");
    else if (satellites < 6)
      Copy(text, "GPS Weak");
    else
      Copy(text, "GPS Good");
    return 0;
  }
  Copy(text, "No GPS");
  return kValueMissing;
}

// lapSuffix is itself a format that takes one int, or null for no suffix. Below an hour the last
// digit of the milliseconds is forced to zero, so 61234 reads " 1:01.230"; from an hour on the
// fraction gives way to hours, taken modulo 100.
void WriteMilliseconds(int32_t t, char* text, const char* lapSuffix, int32_t lap) {
  const TimeParts p = SplitMs(t);
  char tail[16] = {};
  if (lapSuffix) Print(tail, lapSuffix, lap);
  if (p.h == 0)
    Print(text, "%2d:%02d.%03d%s", p.m, p.s, (t % 1000) / 10 * 10, tail);
  else
    Print(text, "%2d:%02d:%02d%s", p.h % 100, p.m, p.s, tail);
}

}  // namespace

void FormatSpecialValue(uint32_t flags, char* text, int32_t length, const uint8_t*) {
  // The order decides when several flags are set: over range wins over missing, and error comes
  // last. With none of the four set, text keeps what it held.
  if (flags & kValueOverRange)
    Copy(text, "---");
  else if (flags & kValueMissing)
    Copy(text, "   ");
  else if (flags & kValueNotANumber)
    Copy(text, "---");
  else if (flags & kValueError)
    Copy(text, "Err");
  // Cuts for very narrow fields, so "Err" becomes "E" at length 1. Other lengths, including the -1
  // some callers pass, leave the text whole.
  if (length == 1 || length == 2) text[length] = 0;
}

// Builds the field from right to left with all its leading zeros, then blanks or removes those
// zeros and puts in the sign. The width counts digit columns, and the point takes one more. With
// width 5, 2 decimals and -3.14159, the digits 314 fill "003.14", which ends as " -3.14", as
// "-3.14 " in fill mode 1 and as "-3.14" in fill mode 2.
void WriteFixedNumber(char* text, double value, bool singlePrecision, uint32_t width, uint32_t decimals,
                      uint32_t maxDecimals, uint32_t fillMode, char positive, char negative) {
  const uint32_t kMaxField = kValueTextSize - 1;
  const uint32_t d = decimals < maxDecimals ? decimals : maxDecimals;
  uint32_t w = width;
  // Keeps digits, point and terminator within kValueTextSize; the copies into f and text below
  // rely on it.
  if (w + (d ? 1 : 0) > kMaxField) w = kMaxField - (d ? 1 : 0);
  const bool letters = positive != 0 && negative != 0;
  const bool minus = value < 0;
  // A negative value gives up one column to its sign. With no more than one column before the
  // point there is no room at all, so -0.5 with width 3 and 2 decimals becomes "-.--", while 0.5
  // still reads "0.50".
  const uint32_t room = !minus ? w : ((d == w || w - d == 1) ? 0 : w - 1);

  // Digits of |value| x 10^d; NaN and values beyond 32 bits do not fit any field.
  char digits[kValueTextSize] = {};
  uint32_t n = 0;
  bool fits;
  // The limit applies after scaling, so with 3 decimals it is reached at 2147483.648. A value
  // close to a rounding tie can come out differently in float and in double, which is why the
  // caller chooses the precision.
  if (singlePrecision) {
    const float scaled = std::fabs(static_cast<float>(value)) * static_cast<float>(std::pow(10.0, d));
    fits = RoundBelow(scaled, 2147483648.0, n);
  } else {
    fits = RoundBelow(std::fabs(value) * std::pow(10.0, d), 2147483648.0, n);
  }
  if (fits) Print(digits, "%u", n);
  size_t len = std::strlen(digits);
  if (!fits || len > room) {
    // One dash for each digit column; the fill below still inserts the point among them.
    std::memset(digits, '-', w);
    digits[w] = 0;
    len = w;
  }

  // Fill from the right: digits, then zeros, with the point after the d-th digit.
  const uint32_t field = w + (d ? 1 : 0);
  char f[kValueTextSize] = {};
  size_t used = 0;
  uint32_t placed = 0;
  // Without decimals the point counts as already placed, so none is written.
  bool point = d == 0;
  for (int32_t i = static_cast<int32_t>(field) - 1; i >= 0; --i) {
    if (!point && placed == d) {
      f[i] = '.';
      point = true;
      continue;
    }
    f[i] = used < len ? digits[len - 1 - used] : '0';
    if (used < len) ++used;
    ++placed;
  }

  // Leading zeros go; a negative value gets its minus sign in front of the first kept digit.
  const bool signInFront = minus && !letters;
  uint32_t i = 0;
  // Keeps the last digit: zero in a width of 3 ends as "  0" and not as three blanks. The blank
  // and zero tests are for fill modes 1 and 2, where shifting moves the end of the number to the
  // left.
  auto endOfText = [&](uint32_t at) { return at >= field || f[at] == ' ' || f[at] == 0; };
  while (i < field && f[i] == '0' && !endOfText(i + 1)) {
    const char next = f[i + 1];
    if (next == '0') {
      // Places the sign one column early so that the zero before the point survives: "00.05"
      // becomes "-0.05" and not " -.05".
      if (signInFront && i + 2 < field && f[i + 2] == '.') {
        f[i] = '-';
        break;
      }
    } else {
      if (signInFront) {
        f[i] = '-';
        break;
      }
      // A value without a minus sign keeps the single zero before its point, as in "0.05".
      if (next == '.') break;
    }
    // Modes 1 and 2 shift the text left and leave i where it is, since the next character has
    // moved there; mode 1 pads the end with blanks and mode 2 shortens the text.
    if (fillMode == 1 || fillMode == 2) {
      std::memmove(f + i, f + i + 1, field - i - 1);
      f[field - 1] = fillMode == 1 ? ' ' : 0;
    } else {
      f[i] = ' ';
      ++i;
    }
  }
  std::memcpy(text, f, field);
  text[field] = 0;

  if (letters) {
    // Measured again because fill mode 2 may have shortened the text. The blank and the letter go
    // in together or not at all.
    const size_t end = strnlen(text, kMaxField);
    if (end + 2 <= kMaxField) {
      text[end] = ' ';
      text[end + 1] = minus ? negative : positive;
      text[end + 2] = 0;
    }
  }
}

uint32_t FormatDefaultText(const SConversion&, const uint8_t*, char* text) {
  Copy(text, "- -");
  return 0;
}

uint32_t FormatFixedNumber(const SConversion& c, const uint8_t* raw, char* text) {
  // A conversion without a value callback is reported as an error sample, so the text and the
  // returned flags agree.
  if (!c.value) return SpecialText(c, kValueError, static_cast<int32_t>(c.width), raw, text);
  uint32_t flags = 0;
  const float v = c.value(c, raw, flags);
  if (flags) return SpecialText(c, flags, static_cast<int32_t>(c.width), raw, text);
  WriteFixedNumber(text, v, true, c.width, c.decimals, 3, c.fillMode);
  return 0;
}

uint32_t FormatFixedDouble(const SConversion& c, const uint8_t* raw, char* text) {
  if (!c.value && !c.doubleValue)
    return SpecialText(c, kValueError, static_cast<int32_t>(c.width), raw, text);
  uint32_t flags = 0;
  // The double callback is preferred for its precision, and the float one serves when it is
  // absent.
  const double v = c.doubleValue ? c.doubleValue(c, raw, flags) : c.value(c, raw, flags);
  if (flags) return SpecialText(c, flags, static_cast<int32_t>(c.width), raw, text);
  WriteFixedNumber(text, v, false, c.width, c.decimals, 5, c.fillMode);
  return 0;
}

uint32_t FormatFixedNumberSuffixed(const SConversion& c, const uint8_t* raw, char* text) {
  // Bits 7 to 14 of the function code choose the letters: 20 gives N or S, 21 gives E or W, and
  // other values get the default text.
  const uint32_t object = (c.functionCode >> 7) & 0xFF;
  if (object != 20 && object != 21) return FormatDefaultText(c, raw, text);
  const uint32_t flags = SpecialFlags32(ReadU32(raw));
  if (flags) {
    FormatSpecialValue(flags, text, -1, raw);
    return flags;
  }
  // Computed in double because a float holds only 24 significant bits: 453456789 would already
  // become 453456800 before scaling.
  const double v = static_cast<double>(ReadI32(raw)) * c.scale + c.offset;
  WriteFixedNumber(text, v, false, c.width, c.decimals, 8, c.fillMode, object == 20 ? 'N' : 'E',
                   object == 20 ? 'S' : 'W');
  return 0;
}

uint32_t FormatInt32Text(const SConversion& c, const uint8_t* raw, char* text) {
  const int32_t r = ReadI32(raw);
  if (const uint32_t flags = SpecialFlags32(static_cast<uint32_t>(r)))
    return SpecialText(c, flags, static_cast<int32_t>(c.width), raw, text);
  Print(text, "%d", TruncateToInt32(static_cast<float>(r) * c.scale + c.offset));
  return 0;
}

uint32_t FormatInt16Text(const SConversion& c, const uint8_t* raw, char* text) {
  const int16_t r = ReadI16(raw);
  if (const uint32_t flags = SpecialFlags16(static_cast<uint16_t>(r)))
    return SpecialText(c, flags, static_cast<int32_t>(c.width), raw, text);
  // The scaled result is narrowed to the sample's own type, so it wraps: raw 300 with scale 200
  // and offset 0 gives 60000 and prints as -5536.
  Print(text, "%d", static_cast<int16_t>(TruncateToInt64(static_cast<float>(r) * c.scale + c.offset)));
  return 0;
}

uint32_t FormatInt8Text(const SConversion& c, const uint8_t* raw, char* text) {
  // The reserved codes are 16 and 32 bits wide, so an 8-bit sample has none and the result is
  // always 0.
  Print(text, "%d",
        static_cast<int8_t>(TruncateToInt64(static_cast<float>(ReadI8(raw)) * c.scale + c.offset)));
  return 0;
}

uint32_t FormatUInt32Text(const SConversion& c, const uint8_t* raw, char* text) {
  const uint32_t r = ReadU32(raw);
  if (const uint32_t flags = SpecialFlags32(r))
    return SpecialText(c, flags, static_cast<int32_t>(c.width), raw, text);
  // A double represents every 32-bit unsigned value exactly, which a float does not.
  Print(text, "%u", TruncateAndWrap32(static_cast<double>(r) * c.scale + c.offset));
  return 0;
}

uint32_t FormatUInt16Text(const SConversion& c, const uint8_t* raw, char* text) {
  const uint16_t r = ReadU16(raw);
  if (const uint32_t flags = SpecialFlags16(r))
    return SpecialText(c, flags, static_cast<int32_t>(c.width), raw, text);
  Print(text, "%u",
        static_cast<unsigned>(
            static_cast<uint16_t>(TruncateToInt64(static_cast<float>(r) * c.scale + c.offset))));
  return 0;
}

uint32_t FormatUInt8Text(const SConversion& c, const uint8_t* raw, char* text) {
  Print(text, "%u",
        static_cast<unsigned>(
            static_cast<uint8_t>(TruncateToInt64(static_cast<float>(ReadU8(raw)) * c.scale + c.offset))));
  return 0;
}

// A lap time of 0 or 0x7FFFFFFF is no time; the reserved codes give their flag. Both read "--".
static bool LapTimeMissing(int32_t t, char* text, uint32_t& flags) {
  flags = (t == 0 || t == 0x7FFFFFFF) ? kValueError : SpecialFlags32(static_cast<uint32_t>(t));
  if (flags) Copy(text, "--");
  return flags != 0;
}

uint32_t FormatLapTime(const SConversion& c, const uint8_t* raw, char* text) {
  const int32_t t = ReadI32(raw);
  uint32_t flags = 0;
  if (LapTimeMissing(t, text, flags)) return flags;
  const TimeParts p = SplitMs(t);
  // Digits are cut, not rounded: 83456 reads " 1:23.4" with one decimal and " 1:23.45" otherwise.
  // From an hour on the fraction is dropped and hours lead.
  if (c.decimals == 1) {
    if (p.h == 0)
      Print(text, "%2d:%02d.%d", p.m, p.s, p.c / 10);
    else
      Print(text, "%2d:%02d:%02d", p.h, p.m, p.s);
  } else {
    if (p.h == 0)
      Print(text, "%2d:%02d.%02d", p.m, p.s, p.c);
    else
      Print(text, "%2d:%02d:%02d", p.h % 100, p.m, p.s);
  }
  return 0;
}

// Drops precision as the time grows: 83456 with 2 decimals reads "1:23.45", and from ten minutes
// on only tenths remain. Between 1 and 9 hours the same shape means hours, minutes and seconds, so
// 3723000 reads "1:02.03". Missing times are not recognised here; the caller must sort them out
// first.
void FormatLapTimeShortMs(const SConversion& c, int32_t t, char* text) {
  const TimeParts p = SplitMs(t);
  if (p.h == 0) {
    if (c.decimals == 1 || p.m >= 10)
      Print(text, "%2d:%02d.%d", p.m, p.s, p.c / 10);
    else
      Print(text, "%d:%02d.%02d", p.m, p.s, p.c);
  } else if (p.h > 9) {
    Print(text, "%3d:%02d", p.h, p.m);
  } else {
    Print(text, "%d:%02d.%02d", p.h, p.m, p.s);
  }
}

uint32_t FormatLapTimeShort(const SConversion& c, const uint8_t* raw, char* text) {
  const int32_t t = ReadI32(raw);
  uint32_t flags = 0;
  if (LapTimeMissing(t, text, flags)) return flags;
  FormatLapTimeShortMs(c, t, text);
  return 0;
}

namespace {

// The wide form always shows a sign and the narrow one only a minus: 1230 reads "+1.23" or "1.23".
// For -61230 the wide form gives "-1:01.2" and the narrow one "-1.01", which is minutes and
// seconds.
uint32_t TimeDifference(const uint8_t* raw, char* text, bool wide) {
  const int32_t t = ReadI32(raw);
  if (const uint32_t flags = SpecialFlags32(static_cast<uint32_t>(t))) {
    Copy(text, "--");
    return flags;
  }
  const TimeParts p = SplitMs(t);
  const bool underMinute = t > -60000 && t < 60000;
  if (wide) {
    // The sign comes from the whole time because the parts can lose it: -500 has 0 seconds, yet
    // must read "-0.50".
    const char sign = t < 0 ? '-' : '+';
    if (underMinute)
      Print(text, "%c%d.%02d", sign, std::abs(p.s), std::abs(p.c));
    else
      Print(text, "%c%d:%02d.%01d", sign, std::abs(p.m), std::abs(p.s), std::abs(p.c) / 10);
  } else if (t >= 0) {
    if (underMinute)
      Print(text, "%d.%02d", p.s, p.c);
    else
      Print(text, "%d:%02d.%01d", p.m, p.s, p.c / 10);
  } else {
    if (underMinute)
      Print(text, "-%d.%02d", std::abs(p.s), std::abs(p.c));
    else
      Print(text, "-%d.%02d", std::abs(p.m), std::abs(p.s));
  }
  return 0;
}

}  // namespace

uint32_t FormatTimeDifference(const SConversion& c, const uint8_t* raw, char* text) {
  return TimeDifference(raw, text, c.width >= 5);
}

uint32_t FormatTimeDifferenceWide(const SConversion&, const uint8_t* raw, char* text) {
  return TimeDifference(raw, text, true);
}

uint32_t FormatLapRecord(const SConversion&, const uint8_t* raw, char* text) {
  // The lap number sits at byte 2 and the time at byte 4, the same places ReadCommon in
  // lap_records.cpp uses. Lap 7 with 61234 ms reads " 1:01.230 (7)".
  WriteMilliseconds(ReadI32(raw + 4), text, " (%d)", ReadU16(raw + 2));
  return 0;
}

uint32_t FormatMilliseconds(const SConversion&, const uint8_t* raw, char* text) {
  WriteMilliseconds(ReadI32(raw), text, nullptr, 0);
  return 0;
}

uint32_t FormatMillisecondsAt4(const SConversion& c, const uint8_t* raw, char* text) {
  return FormatMilliseconds(c, raw + 4, text);
}

uint32_t FormatGearLetter(const SConversion&, const uint8_t* raw, char* text) {
  const int16_t r = ReadI16(raw);
  if (const uint32_t flags = SpecialFlags16(static_cast<uint16_t>(r))) {
    Copy(text, "-");
    return flags;
  }
  // Indexed by the negated value, so 0 gives N, -1 gives R and -4 gives S; a new letter needs the
  // range test below widened too.
  static const char kNegative[] = "NRDPSWdBLH";  // 0, -1 .. -9
  if (r <= 0 && r >= -9)
    text[0] = kNegative[-r];
  else if (r == 10 || r == -10)
    text[0] = '-';
  else
    text[0] = static_cast<char>('0' + r);
  text[1] = 0;
  return 0;
}

uint32_t FormatGpsFixStatus(const SConversion&, const uint8_t* raw, char* text) {
  // Reads up to byte 51, so the record must hold at least 52 bytes. Both fields lie four bytes
  // further on than in the NAV-SOL payload.
  return GpsStatus(raw[14], raw[51], text);
}

uint32_t FormatNavSolStatus(const SConversion&, const uint8_t* raw, char* text) {
  return GpsStatus(raw[10], raw[47], text);
}

uint32_t FormatDateTimeTitle(const SConversion&, const uint8_t*, char* text) {
  Copy(text, "Date and Time Packet");
  return 0;
}

uint32_t FormatLap1GTitle(const SConversion&, const uint8_t*, char* text) {
  Copy(text, "LAP Packet 1G");
  return 0;
}

uint32_t FormatSvInfoTitle(const SConversion&, const uint8_t*, char* text) {
  Copy(text, "GPS SV Info Packet");
  return 0;
}

uint32_t FormatText8(const SConversion&, const uint8_t* raw, char* text) {
  CopyBounded(text, raw, 8);
  return 0;
}

uint32_t FormatText32From2(const SConversion&, const uint8_t* raw, char* text) {
  CopyBounded(text, raw + 2, 30);
  return 0;
}

uint32_t FormatText8From2(const SConversion&, const uint8_t* raw, char* text) {
  // text is written only when the result is 0, so a caller must look at the flags before using it.
  if (const uint32_t flags = SpecialFlags16(ReadU16(raw))) return flags;
  CopyBounded(text, raw + 2, 6);
  return 0;
}

// Picks the finest form that still fits and falls through to "err" when none does. For kind 4, 123
// reads "12.3" and 754 reads "1:15"; for kind 2, 125 reads "2:05" and 660 just "11" minutes. Kinds
// 5 and 6 end below 60 seconds.
void FormatRelativeTime(uint32_t k, uint32_t kind, char* text) {
  // Thousandths are cut to hundredths so that kinds 5 and 6 share one branch: 1234 of kind 6
  // becomes 123 and reads "1.23".
  const uint32_t kk = kind == 6 ? k / 10 : k;
  switch (kind) {
    case 1:
      if (k < 1000) return Print(text, "%u", k);
      break;
    case 2:
      if (k / 60 <= 9) return Print(text, "%01u:%02u", k / 60, k % 60);
      if (k / 60 <= 999) return Print(text, "%u", k / 60);
      break;
    case 3:
      if (k / 60 <= 9) return Print(text, "%01u:%02u", k / 60, k % 60);
      if (k / 60 <= 35999) return Print(text, "%01u:%02u", k / 3600, (k / 60) % 60);
      break;
    case 4: {
      const uint32_t s = k / 10;
      if (s < 60) return Print(text, "%u.%01u", s, k % 10);
      if (s / 60 <= 9) return Print(text, "%01u:%02u", s / 60, s % 60);
      if (s <= 35999) return Print(text, "%01u:%02u", s / 3600, (s / 60) % 60);
      break;
    }
    case 5:
    case 6: {
      const uint32_t s = kk / 100;
      if (s <= 9) return Print(text, "%01u.%02u", s, kk % 100);
      if (s < 60) return Print(text, "%2u.%01u", s, (kk % 100) / 10);
      break;
    }
    default:
      break;
  }
  Copy(text, "err");
}

// a holds whole seconds and b thousandths. Decimals shrink as a grows: 5 and 250 give "+5.25", 12
// and 340 give "+12.3", and from 60 on only whole seconds stay. Zero is written without a sign.
void FormatSignedSeconds(uint32_t a, uint32_t b, bool negative, char* text) {
  if (a == 241 || a > 254 || b > 999) return Copy(text, "err");
  const char sign = negative ? '-' : '+';
  if (a == 0 && b == 0) return Copy(text, "0");
  if (a <= 9) return Print(text, "%c%1u.%02u", sign, a, b / 10);
  if (a <= 59) return Print(text, "%c%u.%01u", sign, a, b / 100);
  Print(text, "%c%u", sign, a);
}
