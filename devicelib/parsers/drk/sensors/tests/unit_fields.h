#pragma once
// Builders of the 10-byte unit fields of DRK measures: plain text, the TAB form (digits) and the
// VT form (binary), as a file stores them.
#include <cstdint>
#include <string>

// A TAB unit field: the key as four digits, the decimals digit and an optional kind.
inline std::string TabUnitField(const char* key, char decimals, const char* kind = "") {
  std::string f = std::string("\t") + key + decimals + kind;
  f.resize(10, '\0');
  return f;
}

// A VT unit field: key and decimals in one little-endian word, the kind in byte 9.
inline std::string VtUnitField(int key, int decimals, uint8_t kind) {
  const int word = (key & 0xFFF) | (decimals << 12);
  std::string f(10, '\0');
  f[0] = 11;
  f[1] = static_cast<char>(word & 0xFF);
  f[2] = static_cast<char>(word >> 8);
  f[9] = static_cast<char>(kind);
  return f;
}

inline std::string PlainUnitField(const char* text) {
  std::string f(text);
  f.resize(10, '\0');
  return f;
}
