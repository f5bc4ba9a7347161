#pragma once
// The raw and float sample blocks of a ".drk" file: zeroed when obtained, without a pass over
// memory that the read then fills (os/zeroed_memory.h). Elements are plain numbers, for which
// zero bytes are the value 0.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "os/zeroed_memory.h"

template <typename T>
class DrkSampleBlock {
  static_assert(std::is_arithmetic_v<T>);

 public:
  DrkSampleBlock() = default;
  // n zeroed elements; throws std::bad_alloc when they cannot be had. largePages for a block
  // that is written whole (os/zeroed_memory.h).
  explicit DrkSampleBlock(size_t n, bool largePages = false)
      : memory_(CheckedBytes(n), largePages), size_(n), largePages_(largePages) {}

  T* data() const { return static_cast<T*>(memory_.Data()); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() const { return data(); }
  T* end() const { return data() + size_; }
  T& operator[](size_t i) const { return data()[i]; }

  // As a vector's: the first elements are kept, new ones are 0.
  void resize(size_t n) {
    if (n <= size_) {
      // Memory behind the size may be taken again by a later growth: it must read as 0 then.
      if (n < size_) std::memset(data() + n, 0, (size_ - n) * sizeof(T));
      size_ = n;
      return;
    }
    if (n * sizeof(T) <= memory_.Bytes()) {
      size_ = n;
      return;
    }
    DrkSampleBlock grown(n, largePages_);
    if (size_ > 0) std::memcpy(grown.data(), data(), size_ * sizeof(T));
    *this = std::move(grown);
  }
  // Whole pages of elements [first, first + n) go back to the system and read as 0 again.
  void Discard(size_t first, size_t n) { memory_.Discard(first * sizeof(T), n * sizeof(T)); }

 private:
  static size_t CheckedBytes(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return n * sizeof(T);
  }

  os::ZeroedMemory memory_;
  size_t size_ = 0;
  bool largePages_ = false;
};
