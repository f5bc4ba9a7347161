#pragma once
// Reads a whole regular file into memory. Parsers work on this copy rather than on a mapping,
// so another process shortening the file cannot fault the reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "os/shared_large_pages.h"

namespace os {

// Leaves new elements unset: a file buffer is written by the read, and zeroing it first would
// touch every page of it twice. A buffer of a large page or more starts on a large page's
// boundary and fills whole large pages: from the heap it would start anywhere, and the parts
// before its first boundary and after its last would be faulted 4 KiB at a time.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > (static_cast<size_t>(-1) - kLargePageBytes) / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargePageBytes) return std::allocator<T>::allocate(n);
    const size_t whole = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    return static_cast<T*>(::operator new (whole, std::align_val_t{kLargePageBytes}));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) < kLargePageBytes) return std::allocator<T>::deallocate(p, n);
    ::operator delete (p, std::align_val_t{kLargePageBytes});
  }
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
