#pragma once
// Moving text between the library's encodings. Wide text is UTF-16. None of these fails on bad
// input: invalid bytes and unpaired surrogates become U+FFFD; an empty result means empty input
// or a converter failure.
#include <string>

// System ANSI code page (UTF-8 here) and UTF-8.
std::string StrAnsiToUtf8(const std::string& ansi);
std::u16string StrAnsiToWStr(const std::string& ansi);
std::u16string Utf8ToWStr(const std::string& utf8);
std::string WStrToUtf8(const std::u16string& wide);
std::string WStrToAnsi(const std::u16string& wide);
std::string Utf8ToAnsi(const std::string& utf8);

// Shift-JIS (code page 932), strict, up to the first zero byte. The result always ends with one
// zero unit; invalid or empty input gives a text holding only that zero unit.
std::u16string StrShiftJisToWStr(const std::string& shiftJis);

// Windows-1252, the code page of text fields that logger files declare as ANSI.
std::u16string StrCp1252ToWStr(const std::string& cp1252);
std::string WStrToCp1252(const std::u16string& wide);
