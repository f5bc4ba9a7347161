/*
 * Converts text between code pages with UTF-16 as the pivot: one helper widens bytes, the other
 * narrows wide text, and a narrow-to-narrow conversion chains the two. Both helpers call the
 * converter twice, first without a buffer to learn the length and then to fill a string of that
 * size. A failure at either call gives an empty string, so a caller can tell it from empty input
 * only by looking at the input.
 */
#include "foundation/text/encoding.h"

#include <climits>

#include "os/code_pages.h"

namespace {

using os::MultiByteToWideChar;
using os::WideCharToMultiByte;

// Sizes above INT_MAX become INT_MAX, so the cast can't produce a negative count.
int ClampLength(size_t n) {
  return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Ask for the length, make the output exactly that long, convert into it.
std::u16string NarrowToWide(uint32_t codePage, const std::string& in, uint32_t flags = 0) {
  // Returning here for empty input means that a count of 0 further down can only be a failure.
  if (in.empty()) return {};
  const int inLen = ClampLength(in.size());
  const int n = MultiByteToWideChar(codePage, flags, in.data(), inLen, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  const int done = MultiByteToWideChar(codePage, flags, in.data(), inLen, out.data(), n);
  if (done <= 0) return {};
  out.resize(static_cast<size_t>(done));
  return out;
}

std::string WideToNarrow(uint32_t codePage, const std::u16string& in) {
  if (in.empty()) return {};
  const int inLen = ClampLength(in.size());
  const int n = WideCharToMultiByte(codePage, 0, in.data(), inLen, nullptr, 0);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  const int done = WideCharToMultiByte(codePage, 0, in.data(), inLen, out.data(), n);
  if (done <= 0) return {};
  out.resize(static_cast<size_t>(done));
  return out;
}

}  // namespace

std::string StrAnsiToUtf8(const std::string& ansi) {
  return WideToNarrow(os::kCodePageUtf8, NarrowToWide(os::kCodePageAnsi, ansi));
}

std::u16string StrAnsiToWStr(const std::string& ansi) {
  return NarrowToWide(os::kCodePageAnsi, ansi);
}

std::u16string Utf8ToWStr(const std::string& utf8) {
  return NarrowToWide(os::kCodePageUtf8, utf8);
}

std::string WStrToUtf8(const std::u16string& wide) {
  return WideToNarrow(os::kCodePageUtf8, wide);
}

std::string WStrToAnsi(const std::u16string& wide) {
  return WideToNarrow(os::kCodePageAnsi, wide);
}

std::string Utf8ToAnsi(const std::string& utf8) {
  return WideToNarrow(os::kCodePageAnsi, NarrowToWide(os::kCodePageUtf8, utf8));
}

std::u16string StrShiftJisToWStr(const std::string& shiftJis) {
  // Without a zero byte, find gives npos and substr keeps the whole text; "AB\0CD" is cut to "AB".
  const std::string text = shiftJis.substr(0, shiftJis.find('\0'));
  std::u16string out = NarrowToWide(os::kCodePageShiftJis, text, os::kConvertRejectInvalid);
  // The reject flag makes one invalid sequence fail the whole conversion, seen here as no output
  // for non-empty text. Empty text passes this test and gets its zero unit from the push_back
  // below.
  if (out.empty() && !text.empty()) return std::u16string(1, u'\0');
  out.push_back(u'\0');
  return out;
}

std::u16string StrCp1252ToWStr(const std::string& cp1252) {
  return NarrowToWide(os::kCodePageWindows1252, cp1252);
}

std::string WStrToCp1252(const std::u16string& wide) {
  return WideToNarrow(os::kCodePageWindows1252, wide);
}
