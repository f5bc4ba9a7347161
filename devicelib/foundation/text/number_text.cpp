/*
 * Reads numbers with string streams and writes them with streams or, for most plain integers,
 * snprintf; the streams are set to the classic locale, so the program's global locale has no
 * influence. The wide number functions reuse the narrow logic: readers narrow their text first,
 * writers widen a finished ASCII result. No state is kept between calls, as each conversion builds
 * its own stream or buffer.
 */
#include "foundation/text/number_text.h"

#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

#include "os/char_classes.h"

namespace {

// The wide readers run the narrow stream on a narrowed copy: ASCII stays, wide white space
// becomes a blank (the wide stream would skip it), anything else a byte that ends a number.
std::string NarrowForReading(const std::u16string& text) {
  // One byte is written per unit, so positions stay the same. A euro sign after "12" becomes 0x7f,
  // and the reader stops there with 12.
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 128)
      out.push_back(static_cast<char>(c));
    else
      out.push_back(os::IsWideSpace(c) ? ' ' : '\x7f');
  }
  return out;
}

template <typename T>
T Extract(const std::string& text, bool hex = false) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  // Hex mode also accepts a "0x" prefix: "1f" and "0x1F" both give 31.
  if (hex) in >> std::hex;
  // The start value matters: on empty or all-blank text the stream fails before it stores
  // anything, and this 0 is returned.
  T value = 0;
  in >> value;  // the error state is never looked at: no number leaves 0, overflow the limit
  return value;
}

// Runs the caller's insertions on a fresh stream, so manipulators such as fixed or hex can't leak
// into another conversion.
std::string Insert(auto&& write) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  write(out);
  return out.str();
}

std::string PrintfNumber(const char* format, auto value) {
  // The longest 64-bit texts, "-9223372036854775808" and "18446744073709551615", take 20
  // characters plus the zero.
  char buffer[24];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

// A negative precision keeps the stream's default of 6. Precision counts decimals only in fixed
// notation and significant digits otherwise: 1234.5 with precision 2 gives "1234.50" fixed but
// "1.2e+03" in general notation.
std::string DoublePrec(double value, int32_t precision, bool fixed) {
  return Insert([&](std::ostream& o) {
    if (fixed) o << std::fixed;
    if (precision >= 0) o << std::setprecision(precision);
    o << value;
  });
}

// Units step by 1024, and the largest is tested first so that the first match is the right one:
// 1572864 reaches the MB test and gives "1.50 MB". The unit is chosen before rounding, so 1048575
// is written as "1024.00 kB".
std::string ByteCount(uint64_t count, bool narrow) {
  const double v = static_cast<double>(count);
  auto fixed2 = [](double x, const char* unit) {
    return Insert([&](std::ostream& o) { o << std::fixed << std::setprecision(2) << x << unit; });
  };
  if (v >= 1099511627776.0) return fixed2(v / 1099511627776.0, " TB");
  if (v >= 1073741824.0) return fixed2(v / 1073741824.0, " GB");
  if (v >= 1048576.0) return fixed2(v / 1048576.0, " MB");
  if (v < 1024.0) {
    // Only the narrow form has a plural, and only above 1: a count of 2 gives "2 bytes" narrow but
    // "2 byte" wide, and 0 gives "0 byte" in both.
    const char* unit = narrow && count > 1 ? " bytes" : " byte";
    return Insert([&](std::ostream& o) { o << std::fixed << std::setprecision(0) << v << unit; });
  }
  return fixed2(v / 1024.0, " kB");
}

}  // namespace

uint64_t StrHexToUInt64(const std::string& text) {
  return Extract<unsigned long long>(text, true);
}
std::string NarrowNumberText(const std::u16string& text) {
  return NarrowForReading(text);
}

std::u16string AsciiToWStr(const std::string& ascii) {
  // Copies unit by unit without any code page, which is right only for bytes below 128.
  return std::u16string(ascii.begin(), ascii.end());
}

double WStrToDouble(const std::u16string& text) {
  return StrToDouble(NarrowForReading(text));
}
double StrToDouble(const std::string& text) {
  return Extract<double>(text);
}
float WStrToFloat(const std::u16string& text) {
  return StrToFloat(NarrowForReading(text));
}
float StrToFloat(const std::string& text) {
  return Extract<float>(text);
}
int32_t WStrToInt(const std::u16string& text) {
  return StrToInt(NarrowForReading(text));
}
int32_t StrToInt(const std::string& text) {
  // The stream itself stores the limit on overflow: "3000000000" gives 2147483647.
  return Extract<int32_t>(text);
}
uint32_t WStrToUInt(const std::u16string& text) {
  return StrToUInt(NarrowForReading(text));
}
uint32_t StrToUInt(const std::string& text) {
  return Extract<uint32_t>(text);
}
int64_t WStrToInt64(const std::u16string& text) {
  return StrToInt64(NarrowForReading(text));
}
int64_t StrToInt64(const std::string& text) {
  return Extract<long long>(text);
}
uint64_t WStrToUInt64(const std::u16string& text) {
  return StrToUInt64(NarrowForReading(text));
}
uint64_t StrToUInt64(const std::string& text) {
  return Extract<unsigned long long>(text);
}
uint32_t WStrHexToUInt(const std::u16string& text) {
  return StrHexToUInt(NarrowForReading(text));
}
uint32_t StrHexToUInt(const std::string& text) {
  return Extract<uint32_t>(text, true);
}
bool WStrToBool(const std::u16string& text) {
  // An exact comparison, not a numeric one: "", "00" and "false" all count as true.
  return text != u"0";
}
bool StrToBool(const std::string& text) {
  return text != "0";
}

std::u16string BoolToWStr(bool value) {
  return value ? u"1" : u"0";
}
std::string BoolToStr(bool value) {
  return value ? "1" : "0";
}
std::u16string IntToWStr(int32_t value) {
  return AsciiToWStr(IntToStr(value));
}
std::string IntToStr(int32_t value) {
  return PrintfNumber("%d", value);
}
std::u16string Int64ToWStr(int64_t value) {
  return AsciiToWStr(Int64ToStr(value));
}
std::string Int64ToStr(int64_t value) {
  // The cast makes the argument match %lld whatever type int64_t is on the platform.
  return PrintfNumber("%lld", static_cast<long long>(value));
}
std::u16string UInt64ToWStr(uint64_t value) {
  return AsciiToWStr(UInt64ToStr(value));
}
std::string UInt64ToStr(uint64_t value) {
  return PrintfNumber("%llu", static_cast<unsigned long long>(value));
}
std::u16string UIntToWStr(uint32_t value) {
  return AsciiToWStr(UIntToStr(value));
}
std::string UIntToStr(uint32_t value) {
  return Insert([&](std::ostream& o) { o << value; });
}
std::u16string UIntToWStrPadded(uint32_t value, int width) {
  return AsciiToWStr(UIntToStrPadded(value, width));
}
std::string UIntToStrPadded(uint32_t value, int width) {
  // setw holds for the next insertion only, so it must stand directly before the value; 42 with
  // width 5 gives "00042".
  return Insert([&](std::ostream& o) { o << std::setfill('0') << std::setw(width) << value; });
}
std::u16string IntToWStrPadded(int32_t value, int width) {
  return AsciiToWStr(Insert([&](std::ostream& o) { o << std::setfill('0') << std::setw(width) << value; }));
}
std::u16string UIntToWStrHexPadded(uint32_t value, int width) {
  return AsciiToWStr(UIntToStrHexPadded(value, width));
}
std::string UIntToStrHexPadded(uint32_t value, int width) {
  // 255 with width 4 gives "00ff".
  return Insert([&](std::ostream& o) { o << std::hex << std::setfill('0') << std::setw(width) << value; });
}
std::u16string DoubleToWStr(double value) {
  return AsciiToWStr(DoubleToStr(value));
}
std::string DoubleToStr(double value) {
  // General notation switches to an exponent for large values: 1234567 gives "1.23457e+06".
  return Insert([&](std::ostream& o) { o << value; });
}
std::u16string DoubleToWStrPrec(double value, int32_t precision, bool fixed) {
  return AsciiToWStr(DoublePrec(value, precision, fixed));
}
std::string DoubleToStrPrec(double value, int32_t precision, bool fixed) {
  return DoublePrec(value, precision, fixed);
}
std::u16string FloatToWStr(float value) {
  return AsciiToWStr(FloatToStr(value));
}
std::string FloatToStr(float value) {
  return Insert([&](std::ostream& o) { o << std::fixed << value; });
}
std::u16string FloatToWStrPrec(float value, int32_t precision, bool fixed) {
  // The float widens to double exactly, so a high precision shows its stored binary value: 0.1f,
  // fixed with 10 decimals, gives "0.1000000015".
  return AsciiToWStr(DoublePrec(value, precision, fixed));
}
std::string FloatToStrPrec(float value, int32_t precision, bool fixed) {
  return DoublePrec(value, precision, fixed);
}
std::u16string ByteCountToWStr(uint64_t count) {
  return AsciiToWStr(ByteCount(count, false));
}
std::string ByteCountToStr(uint64_t count) {
  return ByteCount(count, true);
}
