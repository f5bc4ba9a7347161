#include "fof_parser/fresh_pages.h"

#include <algorithm>

#include "common/parallel_ranges.h"
#include "fof_parser/library_platform.h"

namespace pacewise::fof {

namespace {

// One large page: faulting it costs a millisecond or more on a virtual machine, many times
// what waking a thread for it does.
constexpr std::size_t kBytesPerRange = std::size_t{2} << 20;
// Touching at this stride reaches every page of any page size the system uses.
constexpr std::size_t kStride = 4096;

}  // namespace

void back_fresh_pages(std::span<const FreshBytes> parts) {
  std::size_t total = 0;
  for (const FreshBytes& part : parts) {
    platform::advise_large_pages(part.start, part.size);
    total += part.size;
  }
  if (total == 0) return;
  // Ranges over the parts laid end to end: one may end in one part and go on in the next.
  const auto touch = [&](std::size_t begin, std::size_t end, std::size_t) {
    std::size_t offset = 0;
    for (const FreshBytes& part : parts) {
      const std::size_t from = std::max(begin, offset) - offset;
      const std::size_t to = std::min(end, offset + part.size) - std::min(end, offset);
      if (from < to && !platform::populate_pages(static_cast<unsigned char*>(part.start) + from, to - from)) {
        auto* bytes = static_cast<volatile unsigned char*>(part.start);
        for (std::size_t at = from; at < to; at += kStride) bytes[at] = 0;
        bytes[to - 1] = 0;  // the last page, when the stride stepped over it
      }
      offset += part.size;
    }
  };
  parallel_ranges(total, parallel_workers(total, kBytesPerRange), touch);
}

void back_fresh_pages(void* start, std::size_t size) {
  back_fresh_pages({FreshBytes{start, size}});
}

}  // namespace pacewise::fof
