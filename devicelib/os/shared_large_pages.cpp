#include "os/shared_large_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "os/worker_pool.h"

namespace os {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PACEWISE_SHARED_PAGES_FROM_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PACEWISE_SHARED_PAGES_FROM_NEW 1
#endif

#ifndef PACEWISE_SHARED_PAGES_FROM_NEW
// The windows of a few dozen channels in one block.
constexpr size_t kBlockBytes = size_t{32} << 20;
// Buffers start on their own cache lines: neighbours are written by different threads.
constexpr size_t kAlignment = 64;

size_t RoundUp(size_t bytes, size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

// Anonymous memory of size bytes (a multiple of kLargePageBytes) starting on a large-page
// boundary, with large pages asked for; null when the system has none.
unsigned char* MapBlock(size_t size) {
  void* mapped =
      ::mmap(nullptr, size + kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto first = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t start = RoundUp(first, kLargePageBytes);
  if (start > first) ::munmap(mapped, start - first);
  ::munmap(reinterpret_cast<void*>(start + size), kLargePageBytes - (start - first));
#ifdef MADV_HUGEPAGE
  // Only advice: without large pages the block is the same, with small ones.
  ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<unsigned char*>(start);
}

// A buffer's pages faulted in on a worker while its taker goes on. The taker of an append
// window writes it soon after, one record at a time; on a virtual machine a fresh large page
// costs about a millisecond, which a short file's walk would otherwise pay once per channel on
// its own thread. Populating leaves the bytes as they are, so it may race the taker's writes.
class Populate {
 public:
  Populate(unsigned char* start, size_t bytes) : start_(start), bytes_(bytes) {
    batch_.emplace(1, 1, &Run, this);
  }
  // Its memory is going back to the system: a populate not yet begun is not begun.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

 private:
  static void Run(void* context, size_t) {
    auto* self = static_cast<Populate*>(context);
    if (self->cancelled_.load(std::memory_order_relaxed)) return;
#ifdef MADV_POPULATE_WRITE
    // Only advice too: a kernel without it leaves the faults to the taker.
    ::madvise(self->start_, self->bytes_, MADV_POPULATE_WRITE);
#endif
  }

  unsigned char* start_;
  size_t bytes_;
  std::atomic<bool> cancelled_{false};
  std::optional<os::WorkerBatch> batch_;  // last: joined before the fields it reads go
};

struct Block {
  unsigned char* start;
  size_t size;
  size_t used;
  size_t held;  // buffers handed out and not yet freed
  std::vector<std::unique_ptr<Populate>> populates;
};

class Blocks {
 public:
  unsigned char* Take(size_t bytes) noexcept {
    const size_t need = RoundUp(bytes, kAlignment);
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only the newest block hands out buffers: the ones before are full, or free their last
    // buffers soon and then go back to the system.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < need) {
      const size_t size = std::max(kBlockBytes, RoundUp(need, kLargePageBytes));
      try {
        blocks_.reserve(blocks_.size() + 1);
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      unsigned char* start = MapBlock(size);
      if (!start) return nullptr;
      blocks_.push_back({start, size, 0, 0, {}});
    }
    Block& block = blocks_.back();
    unsigned char* buffer = block.start + block.used;
    // Never handed out before: its pages are still to be faulted.
    try {
      block.populates.push_back(std::make_unique<Populate>(buffer, bytes));
    } catch (...) {
      // Without the worker's help the taker faults them itself.
    }
    block.used += need;
    ++block.held;
    return buffer;
  }

  void Give(unsigned char* buffer) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto at = std::find_if(blocks_.begin(), blocks_.end(), [buffer](const Block& block) {
      return std::less_equal<>()(block.start, buffer) && std::less<>()(buffer, block.start + block.size);
    });
    if (at == blocks_.end() || --at->held != 0) return;
    for (auto& populate : at->populates) populate->Cancel();
    at->populates.clear();  // joined: no worker touches the block past here
    ::munmap(at->start, at->size);
    blocks_.erase(at);
  }

 private:
  std::mutex mutex_;
  std::vector<Block> blocks_;
};

Blocks& SharedBlocks() {
  static Blocks blocks;
  return blocks;
}
#endif

}  // namespace

SharedLargePages::SharedLargePages(size_t bytes) noexcept {
  if (bytes == 0) return;
#ifdef PACEWISE_SHARED_PAGES_FROM_NEW
  // Under the address sanitizer every buffer is its own, so that its bounds stay watched.
  data_ = new (std::nothrow) unsigned char[bytes];
#else
  data_ = SharedBlocks().Take(bytes);
#endif
}

SharedLargePages::SharedLargePages(SharedLargePages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)) {}

SharedLargePages& SharedLargePages::operator=(SharedLargePages&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
  }
  return *this;
}

SharedLargePages::~SharedLargePages() {
  Free();
}

void SharedLargePages::Free() noexcept {
  if (!data_) return;
#ifdef PACEWISE_SHARED_PAGES_FROM_NEW
  delete[] data_;
#else
  SharedBlocks().Give(data_);
#endif
  data_ = nullptr;
}

}  // namespace os
