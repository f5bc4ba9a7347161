#pragma once
// Memory for the sample columns of an import. A short file's columns are each well under the
// 2 MiB of a large page, so on their own every one of them would be faulted 4 KiB at a time.
// They are laid one after the other in shared blocks of large pages instead: a column of 1 MB
// then costs what a tenth of a long file's column costs, as its bytes do.
#include <cstddef>
#include <new>

namespace pacewise::fof {

// Memory for `bytes`, aligned for any element; throws std::bad_alloc. Small requests come from
// operator new; larger ones share blocks that go back to the system once none of their parts
// is held any more. Safe to call from several threads.
void* column_allocate(std::size_t bytes);
void column_release(void* start, std::size_t bytes) noexcept;

// For std::vector: elements are left unset (the library writes every one of them), and their
// memory comes from column_allocate.
template <typename T>
struct ColumnAllocator {
  using value_type = T;
  ColumnAllocator() = default;
  template <typename U>
  ColumnAllocator(const ColumnAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(column_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { column_release(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
  }
  template <typename U>
  bool operator==(const ColumnAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace pacewise::fof
