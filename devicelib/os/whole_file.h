#pragma once
// Reads a whole regular file into memory. Parsers work on this copy rather than on a mapping,
// so another process shortening the file cannot fault the reader.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace os {

// Leaves new elements unset: a file buffer is written by the read, and zeroing it first would
// touch every page of it twice.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using FileBytes = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

enum class WholeFileRead {
  kRead,      // bytes holds the file as it was read
  kNotFound,  // missing, not a regular file, or not readable
  kTooLarge,  // longer than the limit, or memory ran out
};

WholeFileRead ReadWholeFile(const std::u16string& path, uint64_t maxSize, FileBytes& bytes);

}  // namespace os
