#pragma once
// A ".drk" file opened for reading: a regular file only (a FIFO never hangs the open), read
// with explicit offsets, never mapped. Files of 4 GiB or more are refused, as the format's
// 32-bit lengths cannot describe them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "os/file_descriptors.h"

class DrkInput {
 public:
  // False when the path names no readable regular file below 4 GiB.
  bool Open(const std::u16string& path);
  uint64_t Length() const { return length_; }
  uint64_t Position() const { return position_; }
  void Seek(uint64_t position) { position_ = position; }
  void Skip(uint64_t bytes) { position_ += bytes; }
  uint64_t Left() const { return position_ < length_ ? length_ - position_ : 0; }
  // Reads exactly size bytes at the position and moves past them; false (and nothing moved)
  // when the file ends first.
  bool Read(void* into, size_t size);
  // Reads up to size bytes at offset, wherever the position stands, and leaves the position;
  // answers the bytes read, fewer when the file ends first or a read fails.
  size_t ReadAt(uint64_t offset, void* into, size_t size) const;
  // Reads what the file still holds of size bytes, zero-fills the rest and moves past them.
  void ReadOrZero(void* into, size_t size);

 private:
  os::UniqueFd file_;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
};
