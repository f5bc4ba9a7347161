/*
 * Checks that ZeroedMemory blocks start as zeros, keep what is written, lose only whole pages to
 * Discard and change owner on a move. The sizes lie on both sides of 1 MiB, where, outside address
 * sanitizer builds, mmap takes over from calloc. Both sources must meet the same expectations.
 */
#include "os/zeroed_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool AllZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

TEST(ZeroedMemory, SmallAndLargeBlocksReadAsZerosAndHoldWhatIsWritten) {
  for (const size_t bytes : {size_t{1}, size_t{4096}, size_t{1} << 20, (size_t{3} << 20) + 5}) {
    os::ZeroedMemory block(bytes);
    auto* p = static_cast<uint8_t*>(block.Data());
    ASSERT_NE(p, nullptr) << bytes;
    EXPECT_EQ(block.Bytes(), bytes);
    EXPECT_TRUE(AllZero(p, bytes)) << bytes;
    std::memset(p, 0x5A, bytes);
    EXPECT_EQ(p[bytes - 1], 0x5A) << bytes;
  }
  EXPECT_EQ(os::ZeroedMemory(0).Data(), nullptr);
}

TEST(ZeroedMemory, DiscardClearsOnlyTheWholePagesInsideTheRange) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  for (const size_t bytes : {64 * page, size_t{4} << 20}) {
    os::ZeroedMemory block(bytes);
    auto* p = static_cast<uint8_t*>(block.Data());
    std::memset(p, 0x5A, bytes);
    // From the middle of one page to the middle of another, in block offsets.
    const size_t from = 3 * page + page / 2, to = 9 * page + page / 2;
    block.Discard(from, to - from);
    // Rounded as addresses, not offsets, since a calloc block need not start on a page boundary.
    // For an aligned block and 4096-byte pages, from 14336 gives first 16384, and to 38912 gives
    // last 36864.
    const size_t first =
        (reinterpret_cast<uintptr_t>(p) + from + page - 1) / page * page - reinterpret_cast<uintptr_t>(p);
    const size_t last = (reinterpret_cast<uintptr_t>(p) + to) / page * page - reinterpret_cast<uintptr_t>(p);
    ASSERT_LT(first, last);
    EXPECT_TRUE(std::all_of(p, p + first, [](uint8_t b) { return b == 0x5A; })) << bytes;
    EXPECT_TRUE(AllZero(p + first, last - first)) << bytes;
    EXPECT_TRUE(std::all_of(p + last, p + bytes, [](uint8_t b) { return b == 0x5A; })) << bytes;
    // Past the end nothing happens; the cleared pages take writes again.
    block.Discard(bytes, page);
    // Discard cuts this range at the block's end; the half page left holds no whole page, so the
    // last byte stays.
    block.Discard(bytes - page / 2, 4 * page);
    EXPECT_EQ(p[bytes - 1], 0x5A);
    p[first] = 7;
    EXPECT_EQ(p[first], 7);
  }
}

TEST(ZeroedMemory, MovingHandsTheBlockOver) {
  os::ZeroedMemory a(size_t{2} << 20);
  void* data = a.Data();
  os::ZeroedMemory b(std::move(a));
  EXPECT_EQ(b.Data(), data);
  EXPECT_EQ(a.Data(), nullptr);
  os::ZeroedMemory c(16);
  // Frees c's own 16 bytes first, then takes the mapped flag along with the pointer, so the block
  // is later released the way it was obtained.
  c = std::move(b);
  EXPECT_EQ(c.Data(), data);
  EXPECT_EQ(c.Bytes(), size_t{2} << 20);
}

}  // namespace
