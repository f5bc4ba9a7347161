#include "video_server/byte_range.h"

#include <algorithm>
#include <limits>

namespace pacewise {

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

ByteRange parse_byte_range(std::string_view range_text, std::uint64_t length, std::uint64_t open_range_cap) {
  const std::uint64_t last = length - 1;
  auto dash = range_text.find('-');
  auto first = range_text.substr(0, dash);

  std::uint64_t start = std::min(parse_unsigned_decimal(first).value_or(0), last);
  std::uint64_t end;
  if (dash == std::string_view::npos || dash + 1 == range_text.size()) {
    // Saturates rather than wrapping for a start near the top of the 64-bit range.
    end = open_range_cap == 0 || start > std::numeric_limits<std::uint64_t>::max() - (open_range_cap - 1)
              ? last
              : start + (open_range_cap - 1);
  } else {
    end = parse_unsigned_decimal(range_text.substr(dash + 1)).value_or(last);
  }
  return {start, std::min(end, last)};
}

}  // namespace pacewise
