#pragma once
// printf-style formatting into narrow and wide texts, in the dialect the library's formats are
// written for: in a wide format %s and %c take wide arguments (const char16_t*, char16_t) while
// %S, %hs and %hc take narrow ones; in a narrow format %s is narrow while %S, %ls and %lc are
// wide. Narrow arguments are system-ANSI (UTF-8) text. Numbers always follow the "C" locale.
// %n writes nothing. A null format leaves the destination untouched.
#include <cstdarg>
#include <string>

void StrFormat(std::string& dest, const char* format, ...);
void WStrFormat(std::u16string& dest, const char16_t* format, ...);

void StrFormatV(std::string& dest, const char* format, va_list args);
void WStrFormatV(std::u16string& dest, const char16_t* format, va_list args);
