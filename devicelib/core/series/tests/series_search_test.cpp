/*
 * Checks sample lookup by time, interpolation, extreme searches and the packed pair layout against
 * small hand-worked series. The tests go from finding an index, through the value at a time, to
 * the two-pair interpolation and the scans. A unary plus before a pair's member makes a temporary
 * copy, because the assertions take references and a packed member cannot be bound to one; for
 * uint8_t it also makes failures print numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/series/series_search.h"

namespace {

// Keeps the list's order and its repeated or zero times, which later tests rely on. T must be
// named by the caller, since nested braces do not let it be deduced.
template <typename T>
std::vector<TimeValuePair<T>> Pairs(std::initializer_list<std::pair<uint64_t, T>> list) {
  std::vector<TimeValuePair<T>> out;
  for (const auto& [t, v] : list) out.push_back(MakeTimeValuePair(t, v));
  return out;
}

TEST(FindSampleIndex, ExactNeighbourAndOutsideTimes) {
  const auto p = Pairs<double>({{10, 1}, {20, 2}, {30, 3}});
  struct Case {
    uint64_t t;
    // Picks a side, not the nearest pair: t=11 with false gives index 1 (time 20), although time
    // 10 is closer. Exact and outside times ignore it.
    bool preferLower;
    size_t expected;
  } cases[] = {
      {25, true, 1}, {25, false, 2}, {20, true, 1},  {20, false, 1}, {5, true, 0},
      {5, false, 0}, {99, true, 2},  {99, false, 2}, {10, false, 0}, {30, true, 2},
      {11, true, 0}, {11, false, 1}, {29, true, 1},  {29, false, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindSampleIndex(p.data(), p.size(), c.t, c.preferLower), c.expected)
        << "t=" << c.t << " lower=" << c.preferLower;
}

TEST(FindSampleIndex, LongSeriesFindsEveryTime) {
  std::vector<TimeValuePair<float>> p;
  for (uint64_t i = 0; i < 1000; ++i) p.push_back(MakeTimeValuePair(i * 10, float(i)));
  for (uint64_t i = 0; i < 1000; ++i) {
    EXPECT_EQ(FindSampleIndex(p.data(), p.size(), i * 10, false), i);
    // The last sample has no later neighbour: past time 9990 the index stays at 999 and cannot
    // reach i + 1 = 1000.
    if (i + 1 < 1000) {
      EXPECT_EQ(FindSampleIndex(p.data(), p.size(), i * 10 + 5, true), i);
      EXPECT_EQ(FindSampleIndex(p.data(), p.size(), i * 10 + 5, false), i + 1);
    }
  }
}

TEST(FindSampleIndex, BoundsAndEmptyInput) {
  const auto p = Pairs<double>({{10, 1}, {20, 2}, {30, 3}, {40, 4}});
  // Index 0 answers empty or invalid input but is also a valid index, so the result alone does not
  // tell them apart.
  EXPECT_EQ(FindSampleIndex<double>(nullptr, 0, 10, true), 0u);
  EXPECT_EQ(FindSampleIndex(p.data(), 0, 10, true), 0u);
  EXPECT_EQ(FindSampleIndex(p.data(), p.size(), 25, true, 4, 0), 0u);   // lo past the end
  EXPECT_EQ(FindSampleIndex(p.data(), p.size(), 25, true, 0, 9), 0u);   // hi past the end
  EXPECT_EQ(FindSampleIndex(p.data(), p.size(), 25, true, 3, 2), 0u);   // lo above hi
  EXPECT_EQ(FindSampleIndex(p.data(), p.size(), 35, true, 1, 2), 2u);   // after pair hi
  EXPECT_EQ(FindSampleIndex(p.data(), p.size(), 5, false, 1, 2), 1u);   // before pair lo
  EXPECT_EQ(FindSampleIndex(p.data(), p.size(), 99, false, 2, 2), 2u);  // hi == lo
}

TEST(ValueAt, InterpolatesHoldsAndClamps) {
  const auto p = Pairs<double>({{10, 1}, {20, 3}});
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 15, true), 2.0);
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 15, false), 1.0);
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 5, true), 1.0);
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 25, true), 3.0);
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 20, true), 3.0);
  EXPECT_DOUBLE_EQ(ValueAt<double>(nullptr, 0, 15, true), 0.0);
  const auto single = Pairs<double>({{10, 7}});
  EXPECT_DOUBLE_EQ(ValueAt(single.data(), 1, 0, true), 7.0);
  EXPECT_DOUBLE_EQ(ValueAt(single.data(), 1, 99, true), 7.0);
}

TEST(ValueAt, UnsignedValuesFallingBetweenPairs) {
  // 200 + (100 - 200) * 0.5 = 150. Held in uint8_t, the difference would wrap to 156 and spoil the
  // result.
  const auto p = Pairs<uint8_t>({{0, 200}, {10, 100}});
  EXPECT_EQ(ValueAt(p.data(), p.size(), 5, true), 150);
}

// The zero times break the ascending order, so the last element cannot serve as the series' end.
// With such a tail the value is held even when interpolation is asked for: t=25 gives 2.0, not
// 2.5.
TEST(ValueAt, TrailingUnfilledPairsAreSkipped) {
  // Pairs at time 0 at the end are entries not filled yet.
  const auto p = Pairs<double>({{10, 1}, {20, 2}, {30, 3}, {0, 0}, {0, 0}});
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 25, true), 2.0);  // latest filled pair not after t
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 99, true), 3.0);
  EXPECT_DOUBLE_EQ(ValueAt(p.data(), p.size(), 5, true), 1.0);  // none qualifies: the first
}

TEST(ValueAt, NonFiniteValuesPassThrough) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto p = Pairs<double>({{10, 1}, {20, inf}, {30, std::nan("")}});
  EXPECT_EQ(ValueAt(p.data(), p.size(), 15, true), inf);
  EXPECT_TRUE(std::isnan(ValueAt(p.data(), p.size(), 30, true)));
}

TEST(InterpolatePair, UnsignedCharStepsRoundHalfAwayFromZero) {
  const auto up = Pairs<uint8_t>({{0, 10}, {10, 20}});
  EXPECT_EQ(+InterpolatePair(up[0], up[1], 5).value, 15);
  EXPECT_EQ(+InterpolatePair(up[0], up[1], 3).value, 13);
  EXPECT_EQ(+InterpolatePair(up[1], up[0], 3).value, 13);  // either order
  const auto down = Pairs<uint8_t>({{0, 20}, {10, 10}});
  EXPECT_EQ(+InterpolatePair(down[0], down[1], 5).value, 15);
  EXPECT_EQ(+InterpolatePair(down[0], down[1], 5).time, 5u);
  // A falling step needs its half subtracted: adding it would turn -3.0 into -2.5, truncated to
  // -2, and give 18.
  EXPECT_EQ(+InterpolatePair(down[0], down[1], 3).value, 17);  // -3.0 - 0.5 truncated: -3
}

TEST(InterpolatePair, UnsignedSixtyFourBitKeepsTheSignOfTheDifference) {
  // The step is -1000 * 1 / 4 = -250, giving 750; an unsigned 0 - 1000 would wrap to nearly 2^64.
  const auto p = Pairs<uint64_t>({{0, 1000}, {4, 0}});
  EXPECT_EQ(+InterpolatePair(p[0], p[1], 1).value, 750u);
}

// Two pairs at one time leave no time span to divide by. Their value comes back only if both
// values match and the requested time is that same time; otherwise the value is 0. With distinct
// times, a request outside them takes the nearer end's value but keeps its own time, so 25 gives
// value 3 at time 25.
TEST(InterpolatePair, EqualTimesEndsAndBetween) {
  const auto p = Pairs<double>({{10, 1}, {10, 1}, {10, 2}, {20, 3}});
  EXPECT_DOUBLE_EQ(+InterpolatePair(p[0], p[1], 10).value, 1.0);
  const auto mismatch = InterpolatePair(p[0], p[2], 10);  // same time, different values
  EXPECT_EQ(+mismatch.time, 10u);
  EXPECT_DOUBLE_EQ(+mismatch.value, 0.0);
  EXPECT_DOUBLE_EQ(+InterpolatePair(p[0], p[1], 15).value, 0.0);
  EXPECT_DOUBLE_EQ(+InterpolatePair(p[0], p[3], 15).value, 2.0);
  EXPECT_DOUBLE_EQ(+InterpolatePair(p[0], p[3], 5).value, 1.0);
  EXPECT_DOUBLE_EQ(+InterpolatePair(p[0], p[3], 25).value, 3.0);
  EXPECT_EQ(+InterpolatePair(p[0], p[3], 25).time, 25u);
  const auto nan = Pairs<double>({{10, std::nan("")}, {10, std::nan("")}});
  EXPECT_DOUBLE_EQ(+InterpolatePair(nan[0], nan[1], 10).value, 0.0);  // NaN is never equal
}

TEST(InterpolatePair, FloatRoundsTheStepBeforeAdding) {
  const auto p = Pairs<float>({{0, 1.0f}, {3, 2.0f}});
  // The comparison is exact, so the order of rounding matters: the step is worked out in double,
  // narrowed to float, then added.
  const float expected = 1.0f + static_cast<float>(1.0 / 3.0 * 1.0);
  EXPECT_EQ(+InterpolatePair(p[0], p[1], 1).value, expected);
}

TEST(FindMinMaxRaw, FirstOfEqualExtremesWinsAndNanNeverEnters) {
  // 5 occurs at times 2 and 4, -1 at 3 and 5; strict comparisons keep the earlier pair and are
  // false for NaN.
  const auto p = Pairs<double>({{1, std::nan("")}, {2, 5}, {3, -1}, {4, 5}, {5, -1}});
  // Recognisable starting contents show whether a call overwrote them: an empty range does, a null
  // array does not.
  TimeValuePair<double> low = MakeTimeValuePair(99ull, 99.0), high = low;
  FindMinMaxRaw(p.data(), p.size(), low, high);
  EXPECT_EQ(+low.time, 3u);
  EXPECT_DOUBLE_EQ(+low.value, -1);
  EXPECT_EQ(+high.time, 2u);
  EXPECT_DOUBLE_EQ(+high.value, 5);

  FindMinMaxRaw(p.data(), 0, low, high);  // empty range: the starting values
  EXPECT_EQ(+low.value, std::numeric_limits<double>::max());
  EXPECT_EQ(+high.value, -std::numeric_limits<double>::max());

  low = MakeTimeValuePair(7ull, 7.0);
  FindMinMaxRaw<double>(nullptr, 3, low, high);  // absent array: untouched
  EXPECT_EQ(+low.time, 7u);

  double minimum = 0, maximum = 0;
  FindValueRangeRaw(p.data(), p.size(), minimum, maximum);
  EXPECT_DOUBLE_EQ(minimum, -1);
  EXPECT_DOUBLE_EQ(maximum, 5);
}

TEST(FindMinMaxRaw, UnsignedMaximumStartsAtZero) {
  const auto p = Pairs<uint8_t>({{1, 0}, {2, 0}});
  TimeValuePair<uint8_t> low{}, high{};
  FindMinMaxRaw(p.data(), p.size(), low, high);
  EXPECT_EQ(+low.time, 1u);
  EXPECT_EQ(+high.time, 0u);  // no value is strictly above the start of 0
  EXPECT_EQ(+high.value, 0);
}

TEST(TimeValuePair, PackedLayoutAndHelpers) {
  auto pair = MakeTimeValuePair<float>(1500000, 2.5f);
  EXPECT_EQ(GetPairTime(pair), 1500000u);
  EXPECT_EQ(ToMilliseconds(pair), 1500u);
  EXPECT_DOUBLE_EQ(ToSeconds(pair), 1.5);
  // 8 bytes of time and 4 of float, with no padding between or after them.
  unsigned char bytes[12];
  std::memcpy(bytes, &pair, sizeof bytes);
  uint64_t time;
  float value;
  std::memcpy(&time, bytes, 8);
  std::memcpy(&value, bytes + 8, 4);
  EXPECT_EQ(time, 1500000u);
  EXPECT_EQ(value, 2.5f);
  ClearTimeValuePair(pair);
  EXPECT_EQ(+pair.time, 0u);
  EXPECT_EQ(+pair.value, 0.0f);
  EXPECT_TRUE(PairTimeLess(MakeTimeValuePair(1ull, 9.0), MakeTimeValuePair(2ull, 0.0)));
  EXPECT_TRUE(PairTimeEqual(MakeTimeValuePair(2ull, 9.0), MakeTimeValuePair(2ull, 0.0)));
  EXPECT_TRUE(PairValueLess(MakeTimeValuePair(9ull, 1.0), MakeTimeValuePair(2ull, 3.0)));
  // 1.499 + 0.5 truncates to 1 and 1.5 + 0.5 to 2, whereas ToMilliseconds drops the fraction and
  // would give 1 for both.
  EXPECT_EQ(MicrosecondsToRoundedMilliseconds(1499), 1u);
  EXPECT_EQ(MicrosecondsToRoundedMilliseconds(1500), 2u);
}

}  // namespace
