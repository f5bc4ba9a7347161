#pragma once
// A window (first index, count) over a SampleSeries, with the window's value extremes.
// The slice does not own the series; reading outside the window throws.
#include <cstdint>

#include "core/series/sample_series.h"
#include "core/series/time_value_pair.h"

template <typename T>
class DataStreamSlice {
 public:
  using Pair = TimeValuePair<T>;

  DataStreamSlice();
  virtual ~DataStreamSlice() = default;

  // Binds the pairs from the first at or after start to the last at or before end. A window
  // of a single pair has count 0; then the extremes are the values at start and end.
  // An empty series or start not before end keeps the previous window.
  void SetRange(const SampleSeries<T>& series, uint64_t start, uint64_t end);

  // Pair startIndex + i of the series; std::out_of_range when unbound or i >= count.
  const Pair& At(uint64_t i) const;
  const Pair& operator[](uint64_t i) const { return At(i); }
  // The window's first pair, or null when unbound or empty.
  const Pair* Data() const;

  bool IsBound() const { return series_ != nullptr; }
  const SampleSeries<T>* Series() const { return series_; }
  uint64_t StartIndex() const { return startIndex_; }
  uint64_t Count() const { return count_; }
  const Pair& Minimum() const { return minimum_; }
  const Pair& Maximum() const { return maximum_; }
  uint64_t StartTime() const { return startTime_; }
  uint64_t EndTime() const { return endTime_; }
  uint32_t StartTimeMs() const { return MicrosecondsToRoundedMilliseconds(startTime_); }
  uint32_t EndTimeMs() const { return MicrosecondsToRoundedMilliseconds(endTime_); }
  double StartTimeSeconds() const { return MicrosecondsToSeconds(startTime_); }
  double EndTimeSeconds() const { return MicrosecondsToSeconds(endTime_); }

 private:
  void Reset();

  const SampleSeries<T>* series_ = nullptr;
  uint64_t startIndex_ = 0;
  uint64_t count_ = 0;
  Pair minimum_;
  Pair maximum_;
  uint64_t startTime_ = 0;
  uint64_t endTime_ = 0;
};

extern template class DataStreamSlice<uint8_t>;
extern template class DataStreamSlice<float>;
extern template class DataStreamSlice<double>;
extern template class DataStreamSlice<uint64_t>;
