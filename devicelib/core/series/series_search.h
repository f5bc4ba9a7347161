#pragma once
// Searches over arrays of time-ordered pairs: a time's index, the value at a time, the pair
// between two pairs, and value extremes. Defined for unsigned char, float, double and
// unsigned 64-bit values.
#include <cstddef>
#include <cstdint>

#include "core/series/time_value_pair.h"

// Index of the pair with exactly time t, else of its neighbour below (preferLower) or above.
// Searches pairs lo..hi; hi 0 means the last pair. Out-of-range bounds answer 0.
template <typename T>
size_t FindSampleIndex(const TimeValuePair<T>* pairs, size_t n, uint64_t t, bool preferLower, size_t lo = 0,
                       size_t hi = 0);

// The value at time t: the first or last value outside the pairs, else the pair's own value
// or the straight line between its neighbours. Trailing pairs with time 0 (not filled yet)
// are skipped.
template <typename T>
T ValueAt(const TimeValuePair<T>* pairs, size_t n, uint64_t t, bool interpolate);

// The pair at time t on the line between p and q (given in either order), clamped to them.
template <typename T>
TimeValuePair<T> InterpolatePair(const TimeValuePair<T>& p, const TimeValuePair<T>& q, uint64_t t);

// Extremes over an array; the first of equal extremes wins and NaN never does. Outputs stay
// untouched when the array is absent.
template <typename T>
void FindMinMaxRaw(const TimeValuePair<T>* pairs, size_t count, TimeValuePair<T>& minimum,
                   TimeValuePair<T>& maximum);
template <typename T>
void FindValueRangeRaw(const TimeValuePair<T>* pairs, size_t count, T& minimum, T& maximum);

#define DEVICELIB_SERIES_SEARCH_EXTERN(T)                                                               \
  extern template size_t FindSampleIndex<T>(const TimeValuePair<T>*, size_t, uint64_t, bool, size_t,    \
                                            size_t);                                                    \
  extern template T ValueAt<T>(const TimeValuePair<T>*, size_t, uint64_t, bool);                        \
  extern template TimeValuePair<T> InterpolatePair<T>(const TimeValuePair<T>&, const TimeValuePair<T>&, \
                                                      uint64_t);                                        \
  extern template void FindMinMaxRaw<T>(const TimeValuePair<T>*, size_t, TimeValuePair<T>&,             \
                                        TimeValuePair<T>&);                                             \
  extern template void FindValueRangeRaw<T>(const TimeValuePair<T>*, size_t, T&, T&);
DEVICELIB_SERIES_SEARCH_EXTERN(uint8_t)
DEVICELIB_SERIES_SEARCH_EXTERN(float)
DEVICELIB_SERIES_SEARCH_EXTERN(double)
DEVICELIB_SERIES_SEARCH_EXTERN(uint64_t)
#undef DEVICELIB_SERIES_SEARCH_EXTERN
