/*
 * Fills many columns with values derived from their position, reads them back, then frees all but
 * one to see when the shared block is unmapped. The address of a freed column serves only as a
 * page to ask about; it is not read through.
 */
#include "fof_parser/column_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "fof_parser/imported_session.h"

namespace pacewise::fof {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_BUILD 1
#endif

[[maybe_unused]] bool mapped(const void* p) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / page * page);
  // msync fails with ENOMEM for a page that is not mapped; another error still means the page
  // exists. It needs a page-aligned start, hence the rounding above.
  return ::msync(start, page, MS_ASYNC) == 0 || errno != ENOMEM;
}

TEST(ColumnMemory, ColumnsHoldTheirOwnSamplesAndTheLastOneFreedGivesTheMemoryBack) {
  // A short file's columns (more than one block holds), a long one's and a few tiny ones.
  std::vector<std::size_t> lengths(60, 126000);
  lengths.push_back(std::size_t{1} << 20);
  lengths.insert(lengths.end(), {1, 1260, 1260});
  std::vector<SampleColumn> columns;
  for (std::size_t c = 0; c < lengths.size(); ++c) {
    columns.emplace_back(lengths[c]);
    // The step of 1000003 exceeds 126000, so columns of that length share no value: column 1 runs
    // from 1000003 to 1126002, and a write into a neighbour would show.
    for (std::size_t i = 0; i < lengths[c]; ++i) columns.back()[i] = static_cast<double>(c * 1000003 + i);
  }
  for (std::size_t c = 0; c < lengths.size(); ++c) {
    const SampleColumn& column = columns[c];
    EXPECT_EQ(column.front(), static_cast<double>(c * 1000003)) << c;
    EXPECT_EQ(column.back(), static_cast<double>(c * 1000003 + lengths[c] - 1)) << c;
  }
  // A copy is a column of its own.
  SampleColumn copy = columns[0];
  copy[0] = -1.0;
  EXPECT_EQ(columns[0][0], 0.0);

  const double* first = columns[0].data();
  SampleColumn kept = std::move(columns[1]);
  columns.clear();
  EXPECT_EQ(kept.back(), static_cast<double>(1000003 + 125999));
#ifndef SANITIZED_BUILD
  // One column still held keeps its block.
  EXPECT_TRUE(mapped(first));
  kept = SampleColumn();
  EXPECT_FALSE(mapped(first));
#else
  (void)first;
#endif
}

}  // namespace
}  // namespace pacewise::fof
