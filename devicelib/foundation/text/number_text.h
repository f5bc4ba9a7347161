#pragma once
// Numbers and flags to and from text, always in the classic "C" form ('.' as decimal point, no
// grouping). Readers never fail: the longest leading number is read after leading white space;
// no number gives 0, an integer out of range gives the type's limit in that direction.
#include <cstdint>
#include <string>

double WStrToDouble(const std::u16string& text);
double StrToDouble(const std::string& text);
float WStrToFloat(const std::u16string& text);
float StrToFloat(const std::string& text);
int32_t WStrToInt(const std::u16string& text);
int32_t StrToInt(const std::string& text);
uint32_t WStrToUInt(const std::u16string& text);  // a leading '-' negates modulo 2^32
uint32_t StrToUInt(const std::string& text);
int64_t WStrToInt64(const std::u16string& text);
int64_t StrToInt64(const std::string& text);
uint64_t WStrToUInt64(const std::u16string& text);
uint64_t StrToUInt64(const std::string& text);
uint32_t WStrHexToUInt(const std::u16string& text);
uint32_t StrHexToUInt(const std::string& text);
// False only for the exact text "0".
bool WStrToBool(const std::u16string& text);
bool StrToBool(const std::string& text);

std::u16string BoolToWStr(bool value);  // "1" or "0"
std::string BoolToStr(bool value);
std::u16string IntToWStr(int32_t value);
std::string IntToStr(int32_t value);
std::u16string Int64ToWStr(int64_t value);
std::string Int64ToStr(int64_t value);
std::u16string UInt64ToWStr(uint64_t value);
std::string UInt64ToStr(uint64_t value);
std::u16string UIntToWStr(uint32_t value);
std::string UIntToStr(uint32_t value);
// Zero-filled to width; a longer number is written whole, a sign stays after the fill ("00-5").
std::u16string UIntToWStrPadded(uint32_t value, int width);
std::string UIntToStrPadded(uint32_t value, int width);
std::u16string IntToWStrPadded(int32_t value, int width);
std::u16string UIntToWStrHexPadded(uint32_t value, int width);  // lower-case digits, no prefix
std::string UIntToStrHexPadded(uint32_t value, int width);
std::u16string DoubleToWStr(double value);  // general notation, 6 significant digits
std::string DoubleToStr(double value);
// Fixed notation when asked; a precision of 0 or more replaces the default 6.
std::u16string DoubleToWStrPrec(double value, int32_t precision, bool fixed);
std::string DoubleToStrPrec(double value, int32_t precision, bool fixed);
std::u16string FloatToWStr(float value);  // fixed notation, 6 decimals
std::string FloatToStr(float value);
std::u16string FloatToWStrPrec(float value, int32_t precision, bool fixed);
std::string FloatToStrPrec(float value, int32_t precision, bool fixed);
// "1023 byte", "1.50 kB", "1.00 MB", ...; the narrow form writes "bytes" above 1.
std::u16string ByteCountToWStr(uint64_t count);
std::string ByteCountToStr(uint64_t count);

// 64-bit hexadecimal reading, as StrHexToUInt.
uint64_t StrHexToUInt64(const std::string& text);
// The narrow text the wide readers read: ASCII kept, wide white space as a blank, any other
// unit as a byte that ends a number.
std::string NarrowNumberText(const std::u16string& text);
// ASCII text of a number made wide; for number texts only.
std::u16string AsciiToWStr(const std::string& ascii);
