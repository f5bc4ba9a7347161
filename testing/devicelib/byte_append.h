#pragma once
// Little-endian byte appending for the file builders of the parser tests.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace test_bytes {

template <typename T>
void Put(Bytes& out, T value) {
  const size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}

template <typename T>
void PutAt(Bytes& out, size_t offset, T value) {
  std::memcpy(out.data() + offset, &value, sizeof(T));
}

inline Bytes TextBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The text in a NUL-padded field of size bytes (cut to fit).
inline void PutText(Bytes& out, size_t offset, const std::string& text, size_t size) {
  std::memcpy(out.data() + offset, text.data(), text.size() < size ? text.size() : size);
}

}  // namespace test_bytes
