#include "os/zeroed_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace os {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PACEWISE_ZEROED_MEMORY_FROM_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PACEWISE_ZEROED_MEMORY_FROM_MALLOC 1
#endif

// Smaller blocks come from the C allocator's calloc: they would waste most of a page of their
// own, and zeroing them costs little. Under the address sanitizer every block does, so that
// its bounds stay watched.
#ifdef PACEWISE_ZEROED_MEMORY_FROM_MALLOC
constexpr size_t kMappedFrom = static_cast<size_t>(-1);
#else
constexpr size_t kMappedFrom = size_t{1} << 20;
#endif

}  // namespace

ZeroedMemory::ZeroedMemory(size_t bytes, bool largePages) {
  if (bytes == 0) return;
  if (bytes >= kMappedFrom) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the block is the same, with small ones.
    if (largePages) ::madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)largePages;
#endif
    data_ = p;
    mapped_ = true;
  } else {
    (void)largePages;
    data_ = std::calloc(bytes, 1);
    if (!data_) throw std::bad_alloc();
  }
  bytes_ = bytes;
}

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

ZeroedMemory::~ZeroedMemory() {
  Free();
}

void ZeroedMemory::Free() {
  if (mapped_) {
    ::munmap(data_, bytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  bytes_ = 0;
  mapped_ = false;
}

void ZeroedMemory::Discard(size_t offset, size_t bytes) {
  if (!data_ || offset >= bytes_) return;
  static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(data_) + offset;
  const uintptr_t end =
      reinterpret_cast<uintptr_t>(data_) + (bytes > bytes_ - offset ? bytes_ : offset + bytes);
  // Only pages wholly inside the block: the allocator's own words and other blocks lie outside.
  const uintptr_t first = (start + page - 1) / page * page;
  const uintptr_t last = end / page * page;
  if (last <= first) return;
  // Private anonymous pages read as zeros after this; a failure only keeps them.
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace os
