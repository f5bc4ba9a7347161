/*
 * Reads a Range header against the file size, then works out which bytes one answer carries. Both
 * steps need the same size: a parsed range starts inside the file, which keeps the span arithmetic
 * from wrapping below zero.
 */
#include "shell/asset_range.h"

#include "common/range_header.h"

namespace pacewise::shell {

std::optional<AssetRange> parse_asset_range(const char* header, std::uint64_t size, bool& unsatisfiable) {
  unsatisfiable = false;
  if (!header) return std::nullopt;
  RangeHeader range = parse_range_header(header, /*plus_sign=*/false);
  if (range.units != 1 || range.list || !range.dash) return std::nullopt;
  if (range.first.text.empty()) {
    auto suffix = range.last.number;
    if (!suffix) return std::nullopt;
    if (*suffix == 0 || size == 0) {
      unsatisfiable = true;
      return std::nullopt;
    }
    // With 1000 bytes, "bytes=-200" gives 800 to 999, and "bytes=-5000" is cut to the whole file.
    std::uint64_t n = *suffix < size ? *suffix : size;
    return AssetRange{size - n, size - 1};
  }
  auto start = range.first.number;
  if (!start) return std::nullopt;
  if (*start >= size) {
    unsatisfiable = true;
    return std::nullopt;
  }
  if (range.last.text.empty()) return AssetRange{*start, std::nullopt};
  auto end = range.last.number;
  if (!end || *end < *start) return std::nullopt;
  return AssetRange{*start, *end < size ? *end : size - 1};
}

AssetSpan asset_span(const std::optional<AssetRange>& range, std::uint64_t size,
                     std::uint64_t max_in_memory) {
  AssetSpan span;
  span.first = range ? range->first : 0;
  span.last = size == 0 ? 0 : size - 1;
  span.in_memory = range && range->last;
  // Comparing the distance avoids overflow. For 100 to 999 with a limit of 500, 899 is too far, so
  // the span ends at 599.
  if (span.in_memory)
    span.last = *range->last - span.first < max_in_memory ? *range->last : span.first + max_in_memory - 1;
  span.length = size == 0 ? 0 : span.last - span.first + 1;
  return span;
}

}  // namespace pacewise::shell
