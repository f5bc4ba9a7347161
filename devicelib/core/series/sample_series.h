#pragma once
// A growable, time-ordered series of (time, value) pairs that keeps its time and value extremes,
// with a name and two tags that travel with it through copies, resampling and merging.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/series/time_value_pair.h"

template <typename T>
class SampleSeries {
 public:
  using Pair = TimeValuePair<T>;

  SampleSeries();
  SampleSeries(const SampleSeries& other) = default;
  SampleSeries(std::u16string name, int32_t tagA, int32_t tagB);
  // Copies the pairs and takes the description only when an array and a count are given.
  SampleSeries(const Pair* pairs, size_t count, std::u16string name, int32_t tagA, int32_t tagB);
  SampleSeries& operator=(const SampleSeries& other) {
    Assign(other);
    return *this;
  }
  ~SampleSeries() = default;

  // Copy with the strong guarantee: a full copy is built first, then contents are exchanged.
  void Assign(const SampleSeries& other);
  void Swap(SampleSeries& other) noexcept;
  void Clear();
  void UpdateExtremes();
  // Takes the name and tag A while the own tag A is 0, tag B while the own tag B is 0.
  void AdoptDescription(const std::u16string& name, int32_t tagA, int32_t tagB);

  // Onto a grid of periodMs milliseconds from start; the end is rounded up to a whole step.
  void Resample(SampleSeries& out, uint32_t periodMs, uint64_t start, uint64_t end, bool interpolate) const;
  void ResampleWhole(uint32_t periodMs, SampleSeries& out, bool interpolate) const;
  // For every time of this series, the other series' value there.
  void KeepCommonTimes(const SampleSeries& other, SampleSeries& out, bool interpolate) const;

  void FindMinMax(size_t start, size_t count, Pair& minimum, Pair& maximum) const;
  void FindMinMaxAll(Pair& minimum, Pair& maximum) const;
  void FindValueRange(T& minimum, T& maximum) const;

  // The pairs.
  const std::vector<Pair>& Pairs() const { return pairs_; }
  std::vector<Pair>& Pairs() { return pairs_; }
  const Pair* Data() const { return pairs_.data(); }
  size_t Size() const { return pairs_.size(); }
  bool Empty() const { return pairs_.empty(); }
  const Pair& operator[](size_t i) const { return pairs_[i]; }
  Pair& operator[](size_t i) { return pairs_[i]; }
  void Append(const Pair& pair) { pairs_.push_back(pair); }
  void Append(uint64_t time, T value) { pairs_.push_back(MakeTimeValuePair(time, value)); }
  void Resize(size_t count) { pairs_.resize(count, MakeTimeValuePair<T>(0, T(0))); }
  void Reserve(size_t count) { pairs_.reserve(count); }

  // The extremes as the last UpdateExtremes left them.
  const Pair& Minimum() const { return minimum_; }
  const Pair& Maximum() const { return maximum_; }
  T MinimumValue() const { return minimum_.value; }
  T MaximumValue() const { return maximum_.value; }
  uint64_t FirstTime() const { return firstTime_; }
  uint64_t LastTime() const { return lastTime_; }
  uint32_t FirstTimeMs() const { return MicrosecondsToRoundedMilliseconds(firstTime_); }
  uint32_t LastTimeMs() const { return MicrosecondsToRoundedMilliseconds(lastTime_); }
  double FirstTimeSeconds() const { return MicrosecondsToSeconds(firstTime_); }
  double LastTimeSeconds() const { return MicrosecondsToSeconds(lastTime_); }

  const std::u16string& Name() const { return name_; }
  int32_t TagA() const { return tagA_; }
  int32_t TagB() const { return tagB_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  void SetTags(int32_t tagA, int32_t tagB) {
    tagA_ = tagA;
    tagB_ = tagB;
  }

 private:
  std::vector<Pair> pairs_;
  Pair minimum_;
  Pair maximum_;
  uint64_t firstTime_;
  uint64_t lastTime_;
  std::u16string name_;
  int32_t tagA_ = 0;
  int32_t tagB_ = 0;
};

extern template class SampleSeries<uint8_t>;
extern template class SampleSeries<float>;
extern template class SampleSeries<double>;
extern template class SampleSeries<uint64_t>;
