#pragma once
// UTF-8 checks for texts that arrive as raw bytes (paths, request lines, tool output).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace pacewise {

// The sequence at the start of `s` (not empty): how many bytes it takes and whether it is
// well formed. An ill-formed one takes its longest prefix that could still have been
// valid, so each such prefix becomes one U+FFFD (the Unicode standard's recommendation).
inline std::pair<std::size_t, bool> utf8_next(std::string_view s) {
  auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return {1, true};
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= s.size()) return {i, false};
    auto b = static_cast<unsigned char>(s[i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return {i, false};
  }
  return {n, true};
}

inline bool is_valid_utf8(std::string_view s) {
  while (!s.empty()) {
    auto [n, ok] = utf8_next(s);
    if (!ok) return false;
    s.remove_prefix(n);
  }
  return true;
}

// `s` with every ill-formed sequence replaced by U+FFFD.
inline std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    auto [n, ok] = utf8_next(s);
    if (ok)
      out.append(s.substr(0, n));
    else
      out.append("\xEF\xBF\xBD");
    s.remove_prefix(n);
  }
  return out;
}

}  // namespace pacewise
