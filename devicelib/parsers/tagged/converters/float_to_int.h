#pragma once
// Float to integer conversions that are defined for every input: converting a NaN, an infinity
// or a value outside the target's range is undefined in C++, so these check first.
#include <cmath>
#include <cstdint>
#include <limits>

// Truncates toward zero; NaN gives 0, values beyond the range give the nearest limit.
inline int64_t TruncateToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

inline int32_t TruncateToInt32(double v) {
  const int64_t t = TruncateToInt64(v);
  if (t > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (t < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// Truncates toward zero and keeps the low 32 bits, as a value wrapped to 32 bits; NaN gives 0,
// values beyond the 64-bit range wrap from the nearest 64-bit limit.
inline uint32_t TruncateAndWrap32(double v) {
  return static_cast<uint32_t>(TruncateToInt64(v));
}

// Rounds half away from zero to a non-negative integer below limit; false when the value is
// NaN, negative or does not fit.
inline bool RoundBelow(double v, double limit, uint32_t& out) {
  if (!(v >= 0.0)) return false;
  const double r = std::round(v);
  if (!(r < limit)) return false;
  out = static_cast<uint32_t>(r);
  return true;
}
