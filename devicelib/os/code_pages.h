#pragma once
// The operating system's code-page converter, as the library was written against it:
// a counting call (no output buffer) followed by a converting call into a buffer of that size.
#include <cstdint>

namespace os {

// Code page numbers of the converter. The system "ANSI" code page of operating-system texts is
// UTF-8 here, so paths agree with the host program; text inside logger files that their format
// calls ANSI is Windows-1252.
constexpr uint32_t kCodePageAnsi = 0;
constexpr uint32_t kCodePageShiftJis = 932;
constexpr uint32_t kCodePageWindows1252 = 1252;
constexpr uint32_t kCodePageUtf8 = 65001;

// Flag: fail on any byte sequence or unit that is not a valid character instead of replacing it.
constexpr uint32_t kConvertRejectInvalid = 8;

// Narrow to UTF-16. inLen counts bytes; -1 means "up to and including the first zero byte".
// With out null or outCap 0 the call only counts. Answers the units written (or needed),
// 0 on failure (invalid input under kConvertRejectInvalid, unknown code page, output too small).
// Without the flag nothing is rejected: an invalid sequence becomes U+FFFD.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* in, int inLen, char16_t* out,
                        int outCap);

// UTF-16 to narrow, same conventions. Unpaired surrogates become U+FFFD; a character that a
// single-byte code page lacks becomes '?'. Shift-JIS is supported for decoding only.
int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* in, int inLen, char* out,
                        int outCap);

}  // namespace os
