#pragma once
// The syntax of an HTTP Range value, taken apart without judging it: how the video server and
// the asset protocol answer a range differ, so each applies its own rules to this reading.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pacewise {

struct RangeBound {
  std::string_view text;                // as written; empty when that side is missing
  std::optional<std::uint64_t> number;  // when the text is a decimal number that fits
};

struct RangeHeader {
  std::size_t units = 0;  // how many "bytes=" the value begins with
  bool list = false;      // holds a ',' (asks for more than one range)
  bool dash = false;      // `last` follows a '-'; without one, `first` is all of the rest
  RangeBound first;       // before the first '-'
  RangeBound last;        // after the first '-'
};

// `plus_sign` lets a number begin with "+".
RangeHeader parse_range_header(std::string_view value, bool plus_sign);

// An unsigned decimal number with an optional leading "+", digits only, no overflow.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text);

}  // namespace pacewise
