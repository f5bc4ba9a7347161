#pragma once
// Character classes and case rules as explicit tables: the library never consults the process
// locale, so a host that changes its locale changes nothing here.
#include <cstdint>

namespace os {

// The "C" locale's single-byte rule: only 'A'-'Z' and 'a'-'z' change.
constexpr unsigned AsciiToLower(unsigned c) {
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
constexpr unsigned AsciiToUpper(unsigned c) {
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// The "C" locale's narrow white space: tab, line feed, vertical tab, form feed, return, blank.
constexpr bool IsNarrowSpace(unsigned char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

// The C library's wide space class: 9-13, blank, U+0085, U+00A0 and the Unicode space,
// line and paragraph separators.
constexpr bool IsWideSpace(char16_t c) {
  return c == 0x20 || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Simple upper-case folding used to match file names the way a Windows file system does:
// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
char16_t FoldCaseForFileName(char16_t c);

// Letters of any script and decimal digits of any script, from a fixed Unicode table.
bool IsWideLetter(char16_t c);
bool IsWideLetterOrDigit(char16_t c);

}  // namespace os
