/*
 * Checks the series container, its resampling and merging, and the slice over it, using small
 * hand-computed data. Series builds an input from a list of time and value, and Contents turns a
 * result back into comparable pairs. The vector comparisons are exact even for doubles, so
 * reordering the arithmetic in the library can fail a test by the last bit. Each test builds its
 * own objects and shares nothing with the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "core/series/data_stream_slice.h"
#include "core/series/sample_series.h"

namespace {

// Goes through the array constructor, so an empty list would lose the name and tags as well.
template <typename T>
SampleSeries<T> Series(std::initializer_list<std::pair<uint64_t, T>> list, std::u16string name = u"",
                       int32_t tagA = 0, int32_t tagB = 0) {
  std::vector<TimeValuePair<T>> pairs;
  for (const auto& [t, v] : list) pairs.push_back(MakeTimeValuePair(t, v));
  return SampleSeries<T>(pairs.data(), pairs.size(), std::move(name), tagA, tagB);
}

// Copies time and value into standard pairs, for which vector equality already exists.
template <typename T>
std::vector<std::pair<uint64_t, T>> Contents(const SampleSeries<T>& s) {
  std::vector<std::pair<uint64_t, T>> out;
  for (const auto& p : s.Pairs()) out.emplace_back(p.time, p.value);
  return out;
}

using Expected = std::vector<std::pair<uint64_t, double>>;

TEST(SampleSeries, StartingValuesClearAndExtremes) {
  SampleSeries<double> fresh;
  EXPECT_EQ(fresh.FirstTime(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(fresh.LastTime(), 0u);
  // The unary plus passes a temporary copy, so the macro does not bind a reference to the pair's
  // field.
  EXPECT_EQ(+fresh.Minimum().time, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(fresh.MinimumValue(), std::numeric_limits<double>::max());
  EXPECT_EQ(fresh.MaximumValue(), -std::numeric_limits<double>::max());
  SampleSeries<uint8_t> bytes;
  EXPECT_EQ(bytes.MinimumValue(), 255);
  EXPECT_EQ(bytes.MaximumValue(), 0);

  auto s = Series<double>({{1000, 4}, {2000, -2}, {3500, 9}, {4000, -2}}, u"speed", 3, 4);
  EXPECT_EQ(s.FirstTime(), 1000u);
  EXPECT_EQ(s.LastTime(), 4000u);
  EXPECT_EQ(+s.Minimum().time, 2000u);  // the first of two equal minima
  EXPECT_EQ(+s.Maximum().time, 3500u);
  EXPECT_EQ(s.FirstTimeMs(), 1u);
  EXPECT_EQ(s.LastTimeMs(), 4u);
  EXPECT_DOUBLE_EQ(s.LastTimeSeconds(), 0.004);
  EXPECT_EQ(s.Name(), u"speed");
  EXPECT_EQ(s.TagA(), 3);
  EXPECT_EQ(s.TagB(), 4);
  double low = 0, high = 0;
  s.FindValueRange(low, high);
  EXPECT_EQ(low, -2);
  EXPECT_EQ(high, 9);
  TimeValuePair<double> mn{}, mx{};
  // Start 1 and count 2 cover only the pairs at 2000 and 3500.
  s.FindMinMax(1, 2, mn, mx);
  EXPECT_EQ(+mn.time, 2000u);
  EXPECT_EQ(+mx.time, 3500u);

  // After Clear the first time is 0, unlike the largest time a fresh series starts with.
  s.Clear();
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.FirstTime(), 0u);
  EXPECT_EQ(s.MinimumValue(), 0.0);
  EXPECT_EQ(s.MaximumValue(), 0.0);
  EXPECT_EQ(s.Name(), u"");
  EXPECT_EQ(s.TagA(), 0);
}

TEST(SampleSeries, ArrayConstructorTakesTheDescriptionOnlyWithPairs) {
  // The count of 5 must not be trusted when the array is null.
  SampleSeries<float> none(nullptr, 5, u"ignored", 1, 2);
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.Name(), u"");
  EXPECT_EQ(none.TagA(), 0);
  EXPECT_EQ(none.FirstTime(), 0u);  // extremes as UpdateExtremes leaves an empty series
  EXPECT_EQ(none.MaximumValue(), 0.0f);
}

TEST(SampleSeries, AssignCopiesEverythingAndAdoptRespectsOwnTags) {
  auto a = Series<double>({{1, 1}, {2, 2}}, u"a", 1, 2);
  SampleSeries<double> b;
  b = a;
  EXPECT_EQ(Contents(b), Contents(a));
  EXPECT_EQ(b.Name(), u"a");
  EXPECT_EQ(b.TagB(), 2);
  // Goes through a reference so that the self-assignment is not written as plain b = b.
  const SampleSeries<double>& same = b;
  b = same;  // self-assignment keeps the series
  EXPECT_EQ(b.Size(), 2u);

  // Tag A is 0 and tag B is 7, so the first adoption replaces the name and tag A but keeps tag B.
  // The second finds both tags set and changes nothing.
  SampleSeries<double> c(u"own", 0, 7);
  c.AdoptDescription(u"other", 5, 6);
  EXPECT_EQ(c.Name(), u"other");
  EXPECT_EQ(c.TagA(), 5);
  EXPECT_EQ(c.TagB(), 7);
  c.AdoptDescription(u"third", 8, 9);
  EXPECT_EQ(c.Name(), u"other");
  EXPECT_EQ(c.TagA(), 5);
}

TEST(SampleSeriesResample, RoundsTheEndUpAndInterpolatesOrHolds) {
  auto s = Series<double>({{0, 0}, {250000, 10}}, u"v", 2, 3);
  SampleSeries<double> out;
  // The step is 100000, so the end 250000 becomes 300000. At 100000 the value is 0.4 of the way to
  // 10, and at 300000 the last value is held.
  s.Resample(out, 100, 0, 250000, true);
  EXPECT_EQ(Contents(out), (Expected{{0, 0}, {100000, 4}, {200000, 8}, {300000, 10}}));
  EXPECT_EQ(out.Name(), u"v");
  EXPECT_EQ(out.TagA(), 2);
  EXPECT_EQ(out.LastTime(), 300000u);
  EXPECT_EQ(out.MaximumValue(), 10.0);
  // Held values stay 0 until the pair at 250000 is passed, so 10 first shows at 300000.
  s.Resample(out, 100, 0, 250000, false);
  EXPECT_EQ(Contents(out), (Expected{{0, 0}, {100000, 0}, {200000, 0}, {300000, 10}}));
}

TEST(SampleSeriesResample, GridBeforeTheFirstPairAndOnPairTimes) {
  auto s = Series<double>({{200000, 1}, {300000, 3}, {400000, 5}});
  SampleSeries<double> out;
  s.Resample(out, 100, 0, 500000, false);
  // Before the series the first value is held; a grid time equal to a pair takes it.
  EXPECT_EQ(Contents(out),
            (Expected{{0, 1}, {100000, 1}, {200000, 1}, {300000, 3}, {400000, 5}, {500000, 5}}));
  // The whole span of 200000 is four steps of 50000, so the end needs no rounding. The points
  // between pairs are midpoints: 2 and 4.
  s.ResampleWhole(50, out, true);
  EXPECT_EQ(Contents(out), (Expected{{200000, 1}, {250000, 2}, {300000, 3}, {350000, 4}, {400000, 5}}));
}

TEST(SampleSeriesResample, DegenerateInputsGiveAPlainCopy) {
  auto one = Series<double>({{5, 1}}, u"one", 1, 1);
  auto two = Series<double>({{0, 1}, {1000, 2}}, u"two", 1, 1);
  SampleSeries<double> out;
  // One pair is too few to resample, and the wide range asked for is ignored.
  one.Resample(out, 100, 0, 1000000, true);
  EXPECT_EQ(Contents(out), Contents(one));
  EXPECT_EQ(out.Name(), u"one");
  // A zero period gives no step to advance by.
  two.Resample(out, 0, 0, 1000, true);
  EXPECT_EQ(Contents(out), Contents(two));
  two.Resample(out, 1, 1000, 0, true);  // end before start
  EXPECT_EQ(Contents(out), Contents(two));
  one.ResampleWhole(10, out, true);
  EXPECT_EQ(Contents(out), Contents(one));
  two.ResampleWhole(0, out, true);
  EXPECT_EQ(Contents(out), Contents(two));
}

TEST(SampleSeriesResample, IntoItselfAndNearTheLargestTime) {
  auto s = Series<double>({{0, 0}, {2000, 2}});
  // Source and output are the same object, so the pairs must survive until the result is complete.
  s.Resample(s, 1, 0, 2000, true);
  EXPECT_EQ(Contents(s), (Expected{{0, 0}, {1000, 1}, {2000, 2}}));

  // A grid that would pass the largest time stops there instead of wrapping around.
  const uint64_t top = std::numeric_limits<uint64_t>::max() - 500;
  // Times are placed so that the next step after top no longer fits: top + 1000 would wrap to 499,
  // which is below the end, and the loop would go on from there.
  auto late = Series<double>({{top - 2000, 0}, {top - 1000, 1}});
  SampleSeries<double> out;
  late.Resample(out, 1, top - 2000, top, true);
  ASSERT_EQ(out.Size(), 3u);
  EXPECT_EQ(+out[2].time, top);
}

TEST(SampleSeriesKeepCommonTimes, ValuesOfTheOtherSeriesAtOwnTimes) {
  // The own values of 100 must not show up in the result; only the times of this series count.
  auto a = Series<double>({{0, 100}, {15, 100}, {40, 100}}, u"a", 1, 0);
  auto b = Series<double>({{10, 1}, {20, 3}}, u"b", 7, 8);
  SampleSeries<double> out;
  // Time 0 lies before the other series and takes its first value, 40 lies after it and takes its
  // last, and 15 is halfway between 1 and 3. The other series' own times 10 and 20 are left out.
  a.KeepCommonTimes(b, out, true);
  EXPECT_EQ(Contents(out), (Expected{{0, 1}, {15, 2}, {40, 3}}));
  EXPECT_EQ(out.Name(), u"b");
  EXPECT_EQ(out.TagA(), 7);
  EXPECT_EQ(out.TagB(), 8);
  EXPECT_EQ(out.MinimumValue(), 1.0);
  // Without interpolation time 15 holds the value from 10.
  a.KeepCommonTimes(b, out, false);
  EXPECT_EQ(Contents(out), (Expected{{0, 1}, {15, 1}, {40, 3}}));
}

TEST(SampleSeriesKeepCommonTimes, SharedTimesSinglePairAndEmptySeries) {
  // Times 10 and 20 exist in both series and must come out once each, while 12 needs the line: 1 +
  // 2 * 0.2 = 1.4.
  auto a = Series<double>({{10, 0}, {12, 0}, {20, 0}});
  auto b = Series<double>({{10, 1}, {20, 3}});
  SampleSeries<double> out;
  a.KeepCommonTimes(b, out, true);
  EXPECT_EQ(Contents(out), (Expected{{10, 1}, {12, 1.4}, {20, 3}}));

  // A single pair has no line, so its value serves before and after it.
  auto single = Series<double>({{50, 6}});
  a.KeepCommonTimes(single, out, true);
  EXPECT_EQ(Contents(out), (Expected{{10, 6}, {12, 6}, {20, 6}}));

  // Either side being empty gives an empty result: no values to read in the first call, no times
  // to read them at in the second.
  SampleSeries<double> empty;
  a.KeepCommonTimes(empty, out, true);
  EXPECT_TRUE(out.Empty());
  empty.KeepCommonTimes(b, out, true);
  EXPECT_TRUE(out.Empty());

  // A separate series with the same pairs as b, since the call overwrites it and b is needed again
  // below.
  auto other = Series<double>({{10, 1}, {20, 3}}, u"b", 7, 8);
  a.KeepCommonTimes(other, other, true);  // into the series it reads
  EXPECT_EQ(Contents(other), (Expected{{10, 1}, {12, 1.4}, {20, 3}}));
  EXPECT_EQ(other.Name(), u"b");
  EXPECT_EQ(other.TagA(), 7);

  a.KeepCommonTimes(b, a, true);  // into itself
  EXPECT_EQ(Contents(a), (Expected{{10, 1}, {12, 1.4}, {20, 3}}));
}

TEST(DataStreamSlice, WindowBetweenTimes) {
  auto s = Series<double>({{0, 5}, {10, 1}, {20, 7}, {30, 2}});
  DataStreamSlice<double> slice;
  // Neither end hits a pair: 5 moves up to index 1 and 25 moves down to index 2.
  slice.SetRange(s, 5, 25);
  EXPECT_TRUE(slice.IsBound());
  EXPECT_EQ(slice.StartIndex(), 1u);
  EXPECT_EQ(slice.Count(), 2u);
  EXPECT_EQ(+slice[0].time, 10u);
  EXPECT_EQ(+slice[1].time, 20u);
  EXPECT_EQ(+slice.Minimum().time, 10u);
  EXPECT_EQ(+slice.Maximum().value, 7.0);
  EXPECT_EQ(slice.StartTime(), 5u);
  EXPECT_EQ(slice.EndTime(), 25u);
  // The slice points into the series' own storage, one pair in.
  EXPECT_EQ(slice.Data(), s.Data() + 1);
  EXPECT_THROW(slice.At(2), std::out_of_range);

  slice.SetRange(s, 0, 30);  // exact matches at both ends
  EXPECT_EQ(slice.StartIndex(), 0u);
  EXPECT_EQ(slice.Count(), 4u);
  // An end past the last pair is limited to that pair for the index.
  slice.SetRange(s, 0, 1000);
  EXPECT_EQ(slice.Count(), 4u);
}

TEST(DataStreamSlice, WindowWithoutPairsTakesTheValuesAtItsEnds) {
  auto s = Series<double>({{0, 0}, {10, 10}, {20, 20}, {30, 10}});
  DataStreamSlice<double> slice;
  // The start finds index 2 and the end index 1, so no pair is inside, and the extremes are
  // interpolated at 12 and 18.
  slice.SetRange(s, 12, 18);
  EXPECT_EQ(slice.Count(), 0u);
  EXPECT_EQ(slice.Data(), nullptr);
  EXPECT_EQ(+slice.Minimum().time, 12u);
  EXPECT_DOUBLE_EQ(+slice.Minimum().value, 12.0);
  EXPECT_EQ(+slice.Maximum().time, 18u);
  EXPECT_DOUBLE_EQ(+slice.Maximum().value, 18.0);
  // The line falls from 20 to 10, giving 18 at time 22 and 12 at time 28. The minimum still
  // carries the start time, as checked below.
  slice.SetRange(s, 22, 28);  // falling: the smaller value is still the minimum
  EXPECT_DOUBLE_EQ(+slice.Minimum().value, 12.0);
  EXPECT_DOUBLE_EQ(+slice.Maximum().value, 18.0);
  EXPECT_EQ(+slice.Minimum().time, 22u);
}

TEST(DataStreamSlice, SinglePairSeries) {
  auto s = Series<double>({{10, 4}});
  DataStreamSlice<double> slice;
  // Both searches answer index 0, so the count is 0 although the pair lies in the range. Both ends
  // then read the value 4.
  slice.SetRange(s, 0, 20);
  EXPECT_TRUE(slice.IsBound());
  EXPECT_EQ(slice.Count(), 0u);  // a window of a single pair counts 0
  EXPECT_DOUBLE_EQ(+slice.Minimum().value, 4.0);
  EXPECT_DOUBLE_EQ(+slice.Maximum().value, 4.0);
  EXPECT_THROW(slice.At(0), std::out_of_range);
}

TEST(DataStreamSlice, UnboundAndRefusedRanges) {
  DataStreamSlice<double> slice;
  // Caught by hand because the message text is checked as well as the type.
  try {
    slice.At(0);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "DataStreamSlice out of range");
  }
  SampleSeries<double> empty;
  // An unbound slice stays unbound when offered an empty series.
  slice.SetRange(empty, 0, 10);
  EXPECT_FALSE(slice.IsBound());
  EXPECT_EQ(slice.StartTime(), 0u);

  auto s = Series<double>({{0, 1}, {10, 2}, {20, 3}});
  slice.SetRange(s, 0, 20);
  // The kept window is searched again, so its maximum is still 3.
  slice.SetRange(s, 15, 5);  // start after end keeps the window
  EXPECT_EQ(slice.Count(), 3u);
  EXPECT_EQ(+slice.Maximum().value, 3.0);
  slice.SetRange(s, 5, 5);  // equal ends: window kept, extremes and times cleared
  EXPECT_EQ(slice.Count(), 3u);
  EXPECT_EQ(slice.StartTime(), 0u);
  EXPECT_EQ(+slice.Maximum().value, 0.0);

  // The slice stays bound with count 3, so it is the check against the current series size that
  // throws.
  s.Clear();  // a series shrunk under its slice is not read past its end
  EXPECT_THROW(slice.At(0), std::out_of_range);
}

}  // namespace
