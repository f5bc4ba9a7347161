/*
 * Searches plain arrays of pairs sorted by time. FindSampleIndex halves the range to locate a
 * time, and ValueAt builds on it to read or interpolate a value, while InterpolatePair works on
 * two given pairs and the extremes functions scan linearly. The functions keep no state, and the
 * templates are instantiated at the end for four value types.
 */
#include "core/series/series_search.h"

#include <cmath>
#include <type_traits>

template <typename T>
size_t FindSampleIndex(const TimeValuePair<T>* pairs, size_t n, uint64_t t, bool preferLower, size_t lo,
                       size_t hi) {
  if (pairs == nullptr || n == 0) return 0;
  if (hi == 0) hi = n - 1;
  if (lo >= n || hi >= n || lo > hi) return 0;
  // Times outside the searched range take its nearer end, whatever preferLower says.
  if (hi == lo || t >= pairs[hi].time) return hi;
  if (t <= pairs[lo].time) return lo;
  // Here time(lo) < t < time(hi).
  for (;;) {
    if (hi - lo <= 1) {
      if (pairs[hi].time == t) return hi;
      if (pairs[lo].time == t) return lo;
      return preferLower ? lo : hi;
    }
    // The gap is at least 2 here, so mid lies strictly between the bounds and each pass shrinks
    // the range. For times 0, 10, 20, 30 and t 25, mid is 1, then 2, leaving 2 and 3 as the
    // neighbours.
    const size_t mid = lo + (hi - lo) / 2;
    if (pairs[mid].time == t) return mid;
    if (t >= pairs[mid].time)
      lo = mid;
    else
      hi = mid;
  }
}

template <typename T>
T ValueAt(const TimeValuePair<T>* pairs, size_t n, uint64_t t, bool interpolate) {
  if (pairs == nullptr || n == 0) return T(0);
  // A last time of 0 means an unfilled tail, which breaks the time order the binary search needs.
  // The scan runs backwards and holds a value without interpolating: times 10, 20, 0, 0 with t 25
  // give the value at 20.
  if (pairs[n - 1].time == 0) {
    for (size_t i = n; i-- > 0;)
      if (pairs[i].time != 0 && pairs[i].time <= t) return pairs[i].value;
    return pairs[0].value;
  }
  if (t >= pairs[n - 1].time) return pairs[n - 1].value;
  if (t <= pairs[0].time) return pairs[0].value;
  // The two checks above put t strictly between the first and last time, so the lower neighbour is
  // not the last pair and k + 1 exists.
  const size_t k = FindSampleIndex(pairs, n, t, true);
  if (pairs[k].time == t || !interpolate) return pairs[k].value;
  const double v0 = static_cast<double>(pairs[k].value);
  const double v1 = static_cast<double>(pairs[k + 1].value);
  const double dt = static_cast<double>(pairs[k + 1].time - pairs[k].time);
  return static_cast<T>(v0 + (v1 - v0) / dt * static_cast<double>(t - pairs[k].time));
}

template <typename T>
TimeValuePair<T> InterpolatePair(const TimeValuePair<T>& p, const TimeValuePair<T>& q, uint64_t t) {
  // Equal times have no slope and would divide by zero. The pair is returned only if both agree
  // and t matches; otherwise the value is 0.
  if (p.time == q.time) {
    if (t == p.time && p.value == q.value) return p;
    return MakeTimeValuePair<T>(t, T(0));
  }
  // Exact hits return the given pair unchanged, free of rounding.
  if (t == p.time) return p;
  if (t == q.time) return q;
  const TimeValuePair<T>& a = p.time < q.time ? p : q;
  const TimeValuePair<T>& b = p.time < q.time ? q : p;
  // The clamps also keep the unsigned differences below from wrapping.
  if (t >= b.time) return MakeTimeValuePair<T>(t, b.value);
  if (t <= a.time) return MakeTimeValuePair<T>(t, a.value);
  const double fraction = static_cast<double>(t - a.time) / static_cast<double>(b.time - a.time);
  T value;
  if constexpr (std::is_integral_v<T>) {
    // Integer steps round half away from zero, the value difference keeping its sign.
    const double difference = static_cast<double>(b.value) - static_cast<double>(a.value);
    // From 10 to 13 at the midpoint the step is 1.5 + 0.5 = 2, giving 12; from 13 to 10 it is -2,
    // giving 11. Equal values give -0.5, which the cast truncates to 0.
    double step = difference * fraction;
    step += b.value > a.value ? 0.5 : -0.5;
    // A negative step becomes a large unsigned number, and the wrapping addition still lands
    // right: for bytes, 13 + 254 is 267, stored as 11.
    value = static_cast<T>(a.value + static_cast<T>(static_cast<int64_t>(step)));
  } else if constexpr (std::is_same_v<T, float>) {
    value = a.value + static_cast<float>(fraction * static_cast<double>(b.value - a.value));
  } else {
    value = a.value + fraction * (b.value - a.value);
  }
  return MakeTimeValuePair<T>(t, value);
}

template <typename T>
void FindMinMaxRaw(const TimeValuePair<T>* pairs, size_t count, TimeValuePair<T>& minimum,
                   TimeValuePair<T>& maximum) {
  if (pairs == nullptr) return;
  // The starting values are inverted so that the first ordinary value replaces both; a count of 0
  // leaves them so.
  minimum = MakeTimeValuePair<T>(0, LargestSampleValue<T>());
  maximum = MakeTimeValuePair<T>(0, SmallestSampleValue<T>());
  for (size_t i = 0; i < count; ++i) {
    if (pairs[i].value < minimum.value) minimum = pairs[i];
    if (pairs[i].value > maximum.value) maximum = pairs[i];
  }
}

template <typename T>
void FindValueRangeRaw(const TimeValuePair<T>* pairs, size_t count, T& minimum, T& maximum) {
  // Without this return the outputs would be filled from low and high that no search had set.
  if (pairs == nullptr) return;
  TimeValuePair<T> low, high;
  FindMinMaxRaw(pairs, count, low, high);
  minimum = low.value;
  maximum = high.value;
}

// Must list the same functions as the extern declarations in the header, which stop other files
// from instantiating these themselves.
#define DEVICELIB_SERIES_SEARCH_INSTANTIATE(T)                                                              \
  template size_t FindSampleIndex<T>(const TimeValuePair<T>*, size_t, uint64_t, bool, size_t, size_t);      \
  template T ValueAt<T>(const TimeValuePair<T>*, size_t, uint64_t, bool);                                   \
  template TimeValuePair<T> InterpolatePair<T>(const TimeValuePair<T>&, const TimeValuePair<T>&, uint64_t); \
  template void FindMinMaxRaw<T>(const TimeValuePair<T>*, size_t, TimeValuePair<T>&, TimeValuePair<T>&);    \
  template void FindValueRangeRaw<T>(const TimeValuePair<T>*, size_t, T&, T&);
DEVICELIB_SERIES_SEARCH_INSTANTIATE(uint8_t)
DEVICELIB_SERIES_SEARCH_INSTANTIATE(float)
DEVICELIB_SERIES_SEARCH_INSTANTIATE(double)
DEVICELIB_SERIES_SEARCH_INSTANTIATE(uint64_t)
