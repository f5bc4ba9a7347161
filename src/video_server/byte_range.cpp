#include "video_server/byte_range.h"

#include <algorithm>
#include <limits>

namespace pacewise {

ByteRange parse_byte_range(std::string_view range_text, std::uint64_t length, std::uint64_t open_range_cap) {
  const std::uint64_t last = length - 1;
  RangeHeader header = parse_range_header(range_text, /*plus_sign=*/true);

  std::uint64_t start = std::min(header.first.number.value_or(0), last);
  std::uint64_t end;
  if (!header.dash || header.last.text.empty()) {
    // Saturates rather than wrapping for a start near the top of the 64-bit range.
    end = open_range_cap == 0 || start > std::numeric_limits<std::uint64_t>::max() - (open_range_cap - 1)
              ? last
              : start + (open_range_cap - 1);
  } else {
    end = header.last.number.value_or(last);
  }
  return {start, std::min(end, last)};
}

}  // namespace pacewise
