#pragma once
// Memory that starts zeroed without being written: large blocks are fresh pages of the system,
// which it zeroes as each one is first touched, so a block that a read then fills is passed
// over once, and they go back to the system when freed. Whole pages of a range can be handed
// back early and read as zeros again.
#include <cstddef>

namespace os {

// Owns one zeroed block of bytes; an empty block holds nothing.
class ZeroedMemory {
 public:
  ZeroedMemory() = default;
  // Throws std::bad_alloc when the memory cannot be had. With largePages a large block asks for
  // pages of 2 MiB where the system has them, one fault for each instead of 512: for a block
  // that is written whole, not for one whose ranges are discarded.
  explicit ZeroedMemory(size_t bytes, bool largePages = false);
  ZeroedMemory(ZeroedMemory&& other) noexcept;
  ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;
  ~ZeroedMemory();

  void* Data() const { return data_; }
  size_t Bytes() const { return bytes_; }
  // Gives the whole pages inside [offset, offset + bytes) back to the system; they read as
  // zeros from then on. Bytes outside whole pages are left as they are.
  void Discard(size_t offset, size_t bytes);

 private:
  void Free();
  void* data_ = nullptr;
  size_t bytes_ = 0;
  bool mapped_ = false;
};

}  // namespace os
