/*
 * Splits a Range value into views of the caller's text, which must therefore outlive the returned
 * header.
 */
#include "common/range_header.h"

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
    // Checked before multiplying, since unsigned overflow would wrap silently: for
    // 18446744073709551616 the last digit is 6, the limit is 1844674407370955160, and the value so
    // far ends in 161, so it is refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

namespace {

RangeBound read_bound(std::string_view text, bool plus_sign) {
  if (!plus_sign && !text.empty() && text.front() == '+') return {text, std::nullopt};
  return {text, parse_unsigned_decimal(text)};
}

}  // namespace

RangeHeader parse_range_header(std::string_view value, bool plus_sign) {
  constexpr std::string_view kUnit = "bytes=";
  RangeHeader header;
  while (value.substr(0, kUnit.size()) == kUnit) {
    value.remove_prefix(kUnit.size());
    ++header.units;
  }
  header.list = value.find(',') != std::string_view::npos;
  auto dash = value.find('-');
  header.dash = dash != std::string_view::npos;
  // "bytes=0-499" gives 0 and 499, "bytes=-500" an empty first and 500; without a dash, npos makes
  // substr take the whole rest.
  header.first = read_bound(value.substr(0, dash), plus_sign);
  if (header.dash) header.last = read_bound(value.substr(dash + 1), plus_sign);
  return header;
}

}  // namespace pacewise
