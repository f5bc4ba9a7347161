#pragma once
// The server's reading of a Range value (any leading "bytes=" skipped), which is deliberately
// lenient: media elements only ever send "N-" or "N-M", and anything else still gets bytes.
#include <cstdint>
#include <string_view>

#include "common/range_header.h"

namespace pacewise {

struct ByteRange {
  std::uint64_t start;
  std::uint64_t end;  // inclusive; may lie before start, which means "no usable range"
};

// An open-ended range ("N-") covers at most this many bytes, so a player asking for "0-"
// on a long video gets a first piece at once and asks again.
inline constexpr std::uint64_t kOpenRangeCap = 2 * 1024 * 1024;

// `length` is never 0. Both ends are pulled back to the last byte of the file.
ByteRange parse_byte_range(std::string_view range_text, std::uint64_t length,
                           std::uint64_t open_range_cap = kOpenRangeCap);

}  // namespace pacewise
