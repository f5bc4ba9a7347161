#include "os/shared_large_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_BUILD 1
#endif

// A window of 65536 records of 12 bytes, as a channel store appends them.
constexpr size_t kWindow = 65536 * 12;

[[maybe_unused]] bool Mapped(const void* p) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) / page * page);
  return ::msync(start, page, MS_ASYNC) == 0 || errno != ENOMEM;
}

TEST(SharedLargePages, BuffersHoldTheirOwnBytesAndTheLastOneFreedGivesTheMemoryBack) {
  // More windows than one block holds, and one buffer larger than a block.
  std::vector<os::SharedLargePages> buffers;
  std::vector<size_t> sizes(50, kWindow);
  sizes.push_back(size_t{40} << 20);
  sizes.push_back(100);
  for (size_t i = 0; i < sizes.size(); ++i) {
    buffers.emplace_back(sizes[i]);
    ASSERT_NE(buffers.back().Data(), nullptr) << i;
    // Written at once, while a worker may still be faulting its pages in.
    std::memset(buffers.back().Data(), static_cast<int>(i + 1), sizes[i]);
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    const unsigned char* p = buffers[i].Data();
    EXPECT_EQ(p[0], i + 1) << i;
    EXPECT_EQ(p[sizes[i] / 2], i + 1) << i;
    EXPECT_EQ(p[sizes[i] - 1], i + 1) << i;
  }

  const unsigned char* first = buffers[0].Data();
  os::SharedLargePages kept = std::move(buffers[1]);
  EXPECT_EQ(buffers[1].Data(), nullptr);
  buffers.clear();
  // One buffer still held keeps its block.
  EXPECT_EQ(kept.Data()[kWindow - 1], 2);
#ifndef SANITIZED_BUILD
  EXPECT_TRUE(Mapped(first));
  kept = os::SharedLargePages();
  EXPECT_FALSE(Mapped(first));
#else
  (void)first;
#endif
  EXPECT_EQ(os::SharedLargePages(0).Data(), nullptr);
}

}  // namespace
