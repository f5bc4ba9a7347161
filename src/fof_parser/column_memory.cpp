#include "fof_parser/column_memory.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

#include "fof_parser/library_platform.h"

namespace pacewise::fof {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PACEWISE_COLUMNS_FROM_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PACEWISE_COLUMNS_FROM_NEW 1
#endif

// Below this a column is a few pages at most: the allocator's own heap serves it. Under the
// address sanitizer every column does, so that its bounds stay watched.
#ifdef PACEWISE_COLUMNS_FROM_NEW
constexpr std::size_t kSharedFrom = static_cast<std::size_t>(-1);
#else
constexpr std::size_t kSharedFrom = std::size_t{64} << 10;
#endif
// A block holds the columns of many short channels; a longer column gets a block of its own.
constexpr std::size_t kBlockBytes = std::size_t{32} << 20;
// Columns start on their own cache lines, so that threads writing neighbours do not share one.
constexpr std::size_t kColumnAlignment = 64;

std::size_t round_up(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

struct Block {
  char* start;
  std::size_t size;
  std::size_t used;
  std::size_t held;  // parts handed out and not yet released
};

class SharedBlocks {
 public:
  void* allocate(std::size_t bytes) {
    const std::size_t need = round_up(bytes, kColumnAlignment);
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only the newest block takes parts: the ones before are full, or lose their last parts
    // soon, and then go back to the system.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < need) {
      const std::size_t size = std::max(kBlockBytes, round_up(need, platform::kLargePage));
      blocks_.reserve(blocks_.size() + 1);  // no failure after the block is had
      char* start = static_cast<char*>(platform::map_large_page_block(size));
      if (!start) throw std::bad_alloc();
      blocks_.push_back({start, size, 0, 0});
    }
    Block& block = blocks_.back();
    char* part = block.start + block.used;
    block.used += need;
    ++block.held;
    return part;
  }

  void release(void* start) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto at = std::find_if(blocks_.begin(), blocks_.end(), [start](const Block& block) {
      return std::less_equal<>()(block.start, start) && std::less<>()(start, block.start + block.size);
    });
    if (at == blocks_.end() || --at->held != 0) return;
    platform::unmap_large_page_block(at->start, at->size);
    blocks_.erase(at);
  }

 private:
  std::mutex mutex_;
  std::vector<Block> blocks_;
};

SharedBlocks& shared_blocks() {
  static SharedBlocks blocks;
  return blocks;
}

}  // namespace

void* column_allocate(std::size_t bytes) {
  if (bytes < kSharedFrom) return ::operator new(bytes);
  return shared_blocks().allocate(bytes);
}

void column_release(void* start, std::size_t bytes) noexcept {
  if (!start) return;
  if (bytes < kSharedFrom) {
    ::operator delete(start);
    return;
  }
  shared_blocks().release(start);
}

}  // namespace pacewise::fof
