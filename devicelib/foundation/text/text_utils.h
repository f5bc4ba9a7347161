#pragma once
// Trimming, splitting, removal, case mapping and byte packing on narrow and wide texts.
// Case rules and character classes are those of the "C" locale whatever the process locale:
// only ASCII letters change case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::u16string WStrCopy(const std::u16string& source);

// Appends the pieces between separators to list (not cleared first). A separator at the very
// end adds no empty last piece; empty pieces elsewhere are kept.
void StrSplit(const std::string& source, const std::string& separator, std::vector<std::string>& list);
void WStrSplit(const std::u16string& source, const std::u16string& separator,
               std::vector<std::u16string>& list);

// A source made only of characters of the set comes back unchanged from the left trims and
// empty from the right trims.
std::string StrTrimLeftOf(const std::string& source, const std::string& set);
std::u16string WStrTrimLeftOf(const std::u16string& source, const std::u16string& set);
std::string StrTrimRightOf(const std::string& source, const std::string& set);
std::u16string WStrTrimRightOf(const std::u16string& source, const std::u16string& set);
std::string StrTrimLeft(const std::string& source);  // blanks and tabs
std::u16string WStrTrimLeft(const std::u16string& source);
std::string StrTrimRight(const std::string& source);
std::u16string WStrTrimRight(const std::u16string& source);
std::string StrTrim(const std::string& source);  // right, then left
std::u16string WStrTrim(const std::u16string& source);

std::string StrRemoveChar(const std::string& source, char c);
std::u16string WStrRemoveChar(const std::u16string& source, char16_t c);
std::string StrRemoveSpaces(const std::string& source);         // tab, LF, VT, FF, CR, blank
std::u16string WStrRemoveSpaces(const std::u16string& source);  // also U+0085, U+00A0, Unicode spaces
std::string StrStripTrailingNuls(const std::string& source);
std::u16string WStrStripTrailingNuls(const std::u16string& source);

// Case mapping: the C library rule and the locale rule are the same here, as the library's
// locale is always the classic one.
void StrToLower(std::string& text);
void WStrToLower(std::u16string& text);
void StrToUpper(std::string& text);
void WStrToUpper(std::u16string& text);
void StrToLowerLocale(std::string& text);
void WStrToLowerLocale(std::u16string& text);
void StrToUpperLocale(std::string& text);
void WStrToUpperLocale(std::u16string& text);
char ChToLower(const char* c);
char16_t WChToLower(const char16_t* c);
char ChToUpper(const char* c);
char16_t WChToUpper(const char16_t* c);
char ChToLowerLocale(const char* c);
char16_t WChToLowerLocale(const char16_t* c);
char ChToUpperLocale(const char* c);
char16_t WChToUpperLocale(const char16_t* c);
char ChMakeLower(char* c);
char16_t WChMakeLower(char16_t* c);
char ChMakeUpper(char* c);
char16_t WChMakeUpper(char16_t* c);
char ChMakeLowerLocale(char* c);
char16_t WChMakeLowerLocale(char16_t* c);
char ChMakeUpperLocale(char* c);
char16_t WChMakeUpperLocale(char16_t* c);
// Backslash becomes '/', anything else is lower-cased: for comparing path texts.
char ChFoldForPath(char* c);
char16_t WChFoldForPath(char16_t* c);

// One byte per pair of characters, each pair read as "%02X" (no digit gives 0).
void HexStrToBytes(const std::string& hex, std::vector<uint8_t>& bytes);
// Little-endian 32-bit words from bytes and back; byteCount is meant to be a multiple of four,
// and a shorter last group reads or writes only the bytes that are there.
void BytesToUInt32Words(uint32_t* words, const uint8_t* bytes, size_t byteCount);
void UInt32WordsToBytes(uint8_t* bytes, const uint32_t* words, size_t byteCount);
