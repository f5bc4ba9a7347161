/*
 * Stores time-ordered pairs and derives new series from them: Resample lays the values on an even
 * time grid, and KeepCommonTimes reads another series at this one's times. Both build the output,
 * hand over the description with AdoptDescription and finish with UpdateExtremes, since appending
 * does not refresh the stored extremes. Both also accept an output that is the series being read,
 * by building the result apart and swapping it in. Times are in microseconds, periods in
 * milliseconds.
 */
#include "core/series/sample_series.h"

#include <limits>
#include <utility>

#include "core/series/series_search.h"

namespace {
// The largest time, used both as the starting first time of a fresh series and as the ceiling for
// grid times.
constexpr uint64_t kNoTime = std::numeric_limits<uint64_t>::max();

// Advances a grid time; false when the step would wrap past the largest time.
bool AdvanceGrid(uint64_t& t, uint64_t step) {
  // Compares before adding, because the unsigned sum would wrap. On false t is unchanged, so a
  // caller that ignored the answer would loop on the same time.
  if (t > kNoTime - step) return false;
  t += step;
  return true;
}
}  // namespace

// The extremes start inverted, with the first time above the last. A cleared series differs: its
// times and extremes are 0.
template <typename T>
SampleSeries<T>::SampleSeries()
    : minimum_(MakeTimeValuePair<T>(kNoTime, LargestSampleValue<T>())),
      maximum_(MakeTimeValuePair<T>(0, SmallestSampleValue<T>())),
      firstTime_(kNoTime),
      lastTime_(0) {}

template <typename T>
SampleSeries<T>::SampleSeries(std::u16string name, int32_t tagA, int32_t tagB) : SampleSeries() {
  name_ = std::move(name);
  tagA_ = tagA;
  tagB_ = tagB;
}

template <typename T>
SampleSeries<T>::SampleSeries(const Pair* pairs, size_t count, std::u16string name, int32_t tagA,
                              int32_t tagB)
    : SampleSeries() {
  // With a null array or a zero count the name and tags are dropped too, and UpdateExtremes then
  // leaves zeros.
  if (pairs != nullptr && count != 0) {
    pairs_.assign(pairs, pairs + count);
    name_ = std::move(name);
    tagA_ = tagA;
    tagB_ = tagB;
  }
  UpdateExtremes();
}

template <typename T>
void SampleSeries<T>::Assign(const SampleSeries& other) {
  if (this == &other) return;
  // Must use the copy constructor: operator= calls Assign and would recurse.
  SampleSeries copy(other);
  Swap(copy);
}

// Assign relies on this to move the whole state, so a new field has to be exchanged here or
// assignment would lose it.
template <typename T>
void SampleSeries<T>::Swap(SampleSeries& other) noexcept {
  pairs_.swap(other.pairs_);
  std::swap(minimum_, other.minimum_);
  std::swap(maximum_, other.maximum_);
  std::swap(firstTime_, other.firstTime_);
  std::swap(lastTime_, other.lastTime_);
  name_.swap(other.name_);
  std::swap(tagA_, other.tagA_);
  std::swap(tagB_, other.tagB_);
}

template <typename T>
void SampleSeries<T>::Clear() {
  pairs_.clear();
  minimum_ = MakeTimeValuePair<T>(0, T(0));
  maximum_ = MakeTimeValuePair<T>(0, T(0));
  firstTime_ = 0;
  lastTime_ = 0;
  name_.clear();
  // The zero tags matter beyond tidiness: they are what lets a following AdoptDescription take a
  // new name and tags.
  tagA_ = 0;
  tagB_ = 0;
}

template <typename T>
void SampleSeries<T>::UpdateExtremes() {
  if (pairs_.empty()) {
    minimum_ = MakeTimeValuePair<T>(0, T(0));
    maximum_ = MakeTimeValuePair<T>(0, T(0));
    firstTime_ = 0;
    lastTime_ = 0;
    return;
  }
  // Takes the first and last pair as the time limits, which holds only while the pairs are in time
  // order.
  firstTime_ = pairs_.front().time;
  lastTime_ = pairs_.back().time;
  FindMinMaxAll(minimum_, maximum_);
}

template <typename T>
void SampleSeries<T>::AdoptDescription(const std::u16string& name, int32_t tagA, int32_t tagB) {
  // Tag A alone decides about the name, so a series named "own" with tag A 0 still loses its name.
  if (tagA_ == 0) {
    name_ = name;
    tagA_ = tagA;
  }
  if (tagB_ == 0) tagB_ = tagB;
}

template <typename T>
void SampleSeries<T>::Resample(SampleSeries& out, uint32_t periodMs, uint64_t start, uint64_t end,
                               bool interpolate) const {
  // Clearing out would destroy the source pairs, so the result is built in a separate series
  // first. The inner call gets a different object and does not come back here.
  if (&out == this) {
    SampleSeries result;
    Resample(result, periodMs, start, end, interpolate);
    out.Swap(result);
    return;
  }
  const size_t n = pairs_.size();
  // Two pairs are the least that form a line, a zero period would divide by zero below, and an end
  // before start would wrap the unsigned difference.
  if (n < 2 || periodMs == 0 || end < start) {
    out = *this;
    return;
  }
  out.Clear();
  // Widened before multiplying, since 32 bits would overflow for periods above 4294967 ms.
  const uint64_t step = uint64_t{periodMs} * 1000;
  const uint64_t remainder = (end - start) % step;
  // From 0 to 250000 with a step of 100000 the remainder is 50000, so the end moves to 300000. If
  // that would pass the largest time, the end stops there.
  if (remainder != 0) end = end > kNoTime - (step - remainder) ? kNoTime : end + (step - remainder);
  out.AdoptDescription(name_, tagA_, tagB_);

  uint64_t t = start;
  bool more = true;
  // Grid times before the first pair hold its value.
  while (more && t < pairs_[0].time) {
    out.Append(t, pairs_[0].value);
    more = AdvanceGrid(t, step);
  }
  for (size_t i = 1; more && i < n; ++i) {
    // The strict comparison leaves a grid time equal to pair i for the next round, where that pair
    // is the left neighbour and gives its own value.
    while (more && t < pairs_[i].time) {
      out.Append(interpolate ? InterpolatePair(pairs_[i - 1], pairs_[i], t)
                             : MakeTimeValuePair(t, pairs_[i - 1].value));
      more = AdvanceGrid(t, step);
    }
  }
  // From the last pair on its value is held, up to and including the rounded end.
  while (more && t <= end) {
    out.Append(t, pairs_[n - 1].value);
    more = AdvanceGrid(t, step);
  }
  out.UpdateExtremes();
}

template <typename T>
void SampleSeries<T>::ResampleWhole(uint32_t periodMs, SampleSeries& out, bool interpolate) const {
  // Also keeps front() and back() below from being called on an empty vector.
  if (pairs_.size() < 2 || periodMs == 0) {
    out = *this;
    return;
  }
  Resample(out, periodMs, pairs_.front().time, pairs_.back().time, interpolate);
}

namespace {
// The union of both time sets, handed to emit in order: b's pairs as they are, and at each time
// of a that b lacks, b's value there (its end values outside it, its line or held value between
// two pairs).
template <typename T, typename Emit>
void MergeAtTimes(const std::vector<TimeValuePair<T>>& a, const std::vector<TimeValuePair<T>>& b,
                  bool interpolate, Emit&& emit) {
  // Without pairs there is no value to give, so nothing is emitted, not even the times of a.
  if (b.empty()) return;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // On equal times b goes first and the matching entry of a is skipped, so the shared time comes
    // out once with b's own value.
    if (j < b.size() && (i >= a.size() || b[j].time <= a[i].time)) {
      if (i < a.size() && a[i].time == b[j].time) ++i;
      emit(b[j++]);
      continue;
    }
    const uint64_t t = a[i++].time;
    if (j == 0) {
      emit(MakeTimeValuePair(t, b.front().value));
    } else if (j == b.size()) {
      emit(MakeTimeValuePair(t, b.back().value));
    } else {
      const TimeValuePair<T>& k = b[j - 1];
      const TimeValuePair<T>& next = b[j];
      // Here k.time <= t < next.time, so the divisor is not zero. Between (10, 1) and (20, 3) the
      // slope is 0.2 and time 12 gives 1.4. Integer types drop the fraction here, where
      // InterpolatePair rounds.
      double slope = 0.0;
      if (interpolate && next.value != k.value)
        slope = (static_cast<double>(next.value) - static_cast<double>(k.value)) /
                static_cast<double>(next.time - k.time);
      emit(MakeTimeValuePair(
          t, static_cast<T>(static_cast<double>(k.value) + static_cast<double>(t - k.time) * slope)));
    }
  }
}
}  // namespace

template <typename T>
void SampleSeries<T>::KeepCommonTimes(const SampleSeries& other, SampleSeries& out, bool interpolate) const {
  // The union is walked as it is made and only the pairs at own times are kept, into a vector of
  // their own: out may be this series or the other one, and neither is read once out is filled.
  const std::u16string name = other.name_;
  // Copied up front because clearing out would wipe them when out is the other series.
  const int32_t tagA = other.tagA_, tagB = other.tagB_;
  const std::vector<Pair>& own = pairs_;
  if (own.empty()) {
    out.Clear();
    return;
  }
  std::vector<Pair> kept;
  if (!other.pairs_.empty()) kept.reserve(own.size());
  size_t next = 0;
  MergeAtTimes(own, other.pairs_, interpolate, [&](const Pair& pair) {
    // Own times appear in the union in order, so one index is enough to pick them out. Own times
    // 0, 15, 40 against 10, 20 make the union 0, 10, 15, 20, 40, of which the first, third and
    // fifth are kept.
    if (next < own.size() && pair.time == own[next].time) {
      kept.push_back(pair);
      ++next;
    }
  });
  // Clear must come before AdoptDescription, which would otherwise respect the old tags of out.
  out.Clear();
  out.pairs_.swap(kept);
  out.AdoptDescription(name, tagA, tagB);
  out.UpdateExtremes();
}

template <typename T>
void SampleSeries<T>::FindMinMax(size_t start, size_t count, Pair& minimum, Pair& maximum) const {
  // Start is limited first so that the subtraction on the next line cannot wrap. Of 4 pairs, start
  // 3 with count 5 reads one pair, and start 9 reads none.
  if (start > pairs_.size()) start = pairs_.size();
  if (count > pairs_.size() - start) count = pairs_.size() - start;
  minimum = MakeTimeValuePair<T>(0, LargestSampleValue<T>());
  maximum = MakeTimeValuePair<T>(0, SmallestSampleValue<T>());
  if (count != 0) FindMinMaxRaw(pairs_.data() + start, count, minimum, maximum);
}

template <typename T>
void SampleSeries<T>::FindMinMaxAll(Pair& minimum, Pair& maximum) const {
  FindMinMax(0, pairs_.size(), minimum, maximum);
}

// An empty series gives the largest value as minimum and the smallest as maximum, not the zeros
// that UpdateExtremes stores.
template <typename T>
void SampleSeries<T>::FindValueRange(T& minimum, T& maximum) const {
  Pair low, high;
  FindMinMaxAll(low, high);
  minimum = low.value;
  maximum = high.value;
}

template class SampleSeries<uint8_t>;
template class SampleSeries<float>;
template class SampleSeries<double>;
template class SampleSeries<uint64_t>;
