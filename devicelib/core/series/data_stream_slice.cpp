/*
 * Keeps a window over a series as a pointer, a first index and a count, without copying pairs.
 * SetRange turns two times into indices by binary search, then takes the extremes from the pairs
 * inside, or from the values at the two ends when the count is 0. The series must outlive the
 * slice, and changes made to it later are not reflected in the stored extremes.
 */
#include "core/series/data_stream_slice.h"

#include <stdexcept>

#include "core/series/series_search.h"

template <typename T>
DataStreamSlice<T>::DataStreamSlice() {
  Reset();
}

// Leaves the times alone; SetRange sets them right after calling this.
template <typename T>
void DataStreamSlice<T>::Reset() {
  series_ = nullptr;
  startIndex_ = 0;
  count_ = 0;
  minimum_ = MakeTimeValuePair<T>(0, LargestSampleValue<T>());
  maximum_ = MakeTimeValuePair<T>(0, SmallestSampleValue<T>());
}

template <typename T>
void DataStreamSlice<T>::SetRange(const SampleSeries<T>& series, uint64_t start, uint64_t end) {
  if (!series.Empty() && start < end) {
    Reset();
    startTime_ = start;
    endTime_ = end;
    const size_t n = series.Size();
    // The start looks upward and the end downward. With pairs at 0, 10, 20, 30, the range 5 to 25
    // gives first 1, last 2 and count 2; 12 to 18 gives first 2, last 1 and so count 0.
    const size_t first = FindSampleIndex(series.Data(), n, start, false);
    const size_t last = FindSampleIndex(series.Data(), n, end, true);
    series_ = &series;
    startIndex_ = first;
    count_ = last > first ? last - first + 1 : 0;
  }
  if (series_ != nullptr && start != end && !series_->Empty()) {
    if (count_ != 0) {
      series_->FindMinMax(startIndex_, count_, minimum_, maximum_);
    } else {
      const T atStart = ValueAt(series_->Data(), series_->Size(), start, true);
      const T atEnd = ValueAt(series_->Data(), series_->Size(), end, true);
      // The minimum carries the start time and the maximum the end time, whichever end held the
      // value.
      minimum_ = MakeTimeValuePair(start, atStart < atEnd ? atStart : atEnd);
      maximum_ = MakeTimeValuePair(end, atStart < atEnd ? atEnd : atStart);
    }
  } else {
    // Equal ends land here even when a window is bound: extremes and times become 0 while series,
    // index and count stay.
    minimum_ = MakeTimeValuePair<T>(0, T(0));
    maximum_ = MakeTimeValuePair<T>(0, T(0));
    startTime_ = 0;
    endTime_ = 0;
  }
}

template <typename T>
const typename DataStreamSlice<T>::Pair& DataStreamSlice<T>::At(uint64_t i) const {
  // The size is checked again on each read because the series may have shrunk since SetRange.
  if (series_ == nullptr || i >= count_ || startIndex_ + i >= series_->Size())
    throw std::out_of_range("DataStreamSlice out of range");
  return (*series_)[startIndex_ + i];
}

template <typename T>
const typename DataStreamSlice<T>::Pair* DataStreamSlice<T>::Data() const {
  if (series_ == nullptr || count_ == 0) return nullptr;
  return series_->Data() + startIndex_;
}

template class DataStreamSlice<uint8_t>;
template class DataStreamSlice<float>;
template class DataStreamSlice<double>;
template class DataStreamSlice<uint64_t>;
