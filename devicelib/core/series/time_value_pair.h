#pragma once
// One sample: a time in microseconds and a value, packed exactly as a channel store record,
// so records can be copied between stores and series byte for byte. Being packed, a member
// may sit at any address: read members by value rather than binding references to them.
#include <cstdint>
#include <limits>

template <typename T>
struct __attribute__((packed)) TimeValuePair {
  uint64_t time;
  T value;
};

static_assert(sizeof(TimeValuePair<uint8_t>) == 9);
static_assert(sizeof(TimeValuePair<float>) == 12);
static_assert(sizeof(TimeValuePair<double>) == 16);
static_assert(sizeof(TimeValuePair<uint64_t>) == 16);

// The extremes searches start from: largest value for a minimum, smallest for a maximum
// (minus the largest for floating point, 0 for the unsigned types).
template <typename T>
constexpr T LargestSampleValue() {
  return std::numeric_limits<T>::max();
}
template <typename T>
constexpr T SmallestSampleValue() {
  return std::numeric_limits<T>::lowest();
}

template <typename T>
inline TimeValuePair<T> MakeTimeValuePair(uint64_t time, T value) {
  TimeValuePair<T> pair;
  pair.time = time;
  pair.value = value;
  return pair;
}

template <typename T>
inline uint64_t GetPairTime(const TimeValuePair<T>& pair) {
  return pair.time;
}

template <typename T>
inline void ClearTimeValuePair(TimeValuePair<T>& pair) {
  pair.time = 0;
  pair.value = T(0);
}

template <typename T>
inline uint64_t ToMilliseconds(const TimeValuePair<T>& pair) {
  return pair.time / 1000;
}

template <typename T>
inline double ToSeconds(const TimeValuePair<T>& pair) {
  return static_cast<double>(pair.time) * 1e-6;
}

template <typename T>
inline bool PairTimeLess(const TimeValuePair<T>& a, const TimeValuePair<T>& b) {
  return a.time < b.time;
}
template <typename T>
inline bool PairTimeEqual(const TimeValuePair<T>& a, const TimeValuePair<T>& b) {
  return a.time == b.time;
}
template <typename T>
inline bool PairValueLess(const TimeValuePair<T>& a, const TimeValuePair<T>& b) {
  return a.value < b.value;
}

// Times in milliseconds rounded to the nearest, as slices and series hand them out.
inline uint32_t MicrosecondsToRoundedMilliseconds(uint64_t time) {
  return static_cast<uint32_t>(static_cast<double>(time) * 0.001 + 0.5);
}
inline double MicrosecondsToSeconds(uint64_t time) {
  return static_cast<double>(time) * 1e-6;
}
