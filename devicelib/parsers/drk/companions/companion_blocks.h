#pragma once
// What the ".rrk" and ".gpk" companions share: 16-byte block headers and records that start
// with a 4-byte ASCII tag, compared as 4-byte values.
#include <cstdint>
#include <cstring>

#include "parsers/drk/loader/drk_input.h"

namespace drk_companion {

inline constexpr size_t kBlockHeaderBytes = 16;

inline bool HasTag(const uint8_t* record, const char (&tag)[5]) {
  return std::memcmp(record, tag, 4) == 0;
}

// Reads a block header and checks its tag.
inline bool ReadBlockHeader(DrkInput& input, const char (&tag)[5]) {
  uint8_t header[kBlockHeaderBytes];
  return input.Read(header, sizeof header) && HasTag(header, tag);
}

// Reads a record of size bytes and answers whether it carries the tag; a record with another
// tag is taken all the same, and one the file cuts short is taken as the end of the file.
inline bool ReadTaggedRecord(DrkInput& input, uint8_t* record, size_t size, const char (&tag)[5]) {
  if (!input.Read(record, size)) {
    input.Seek(input.Length());
    return false;
  }
  return HasTag(record, tag);
}

template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace drk_companion
