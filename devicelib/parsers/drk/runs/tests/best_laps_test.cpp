// The best laps of a run: refused kinds, invalid laps, zero durations and the fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "parsers/drk/runs/best_laps.h"

namespace {

// Each refused kind must be in the list and the count must match its 26 distinct entries; together
// these prove the two sets equal.
TEST(BestLaps, RefusedKindsAreExactlyTheListedOnes) {
  const int refused[] = {2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  14,  15,  16,
                         49, 50, 51, 53, 54, 128, 131, 133, 134, 135, 137, 138, 139};
  int count = 0;
  // An int counter can reach 256 and end the loop; a uint8_t would wrap to 0 after 255.
  for (int kind = 0; kind < 256; ++kind)
    if (!IsAcceptedLapKind(static_cast<uint8_t>(kind))) {
      EXPECT_NE(std::find(std::begin(refused), std::end(refused), kind), std::end(refused)) << kind;
      ++count;
    }
  EXPECT_EQ(count, static_cast<int>(std::size(refused)));
}

TEST(BestLaps, ARunTakesItsShortestValidCountingLap) {
  const std::vector<DrkLapFacts> laps = {
      {50000, 49000, 1, true},                            // lap 0: outside the run
      {70000, 69000, 1, true},  {65000, 64000, 2, true},  // an out lap does not count
      {66000, 0, 1, true},                                // a zero lap time counts, a zero duration would not
      {60000, 59000, 1, false},                           // invalid
      {0, 58000, 1, true},
  };
  // Within laps 1 to 5, only 70000 and 66000 are nonzero durations of valid, counting laps, so lap
  // 3 wins; lap 4 is shorter but invalid.
  const RunBestLaps best = SelectRunBestLaps(laps, 1, 5, false);
  EXPECT_EQ(best.durationLap, 3);
  EXPECT_EQ(best.duration, 66000u);
  EXPECT_EQ(best.lapTimeLap, 3);
  EXPECT_EQ(best.lapTime, 0u);
}

TEST(BestLaps, TheFallbackDropsTheKindTestThenTakesTheFirstLap) {
  const std::vector<DrkLapFacts> outLaps = {{70000, 69000, 2, true}, {65000, 64000, 14, true}};
  // Kinds 2 and 14 are both refused, so nothing is found without the fallback.
  EXPECT_EQ(SelectRunBestLaps(outLaps, 0, 1, false).duration, kNoBestTime);
  const RunBestLaps relaxed = SelectRunBestLaps(outLaps, 0, 1, true);
  EXPECT_EQ(relaxed.durationLap, 1);
  EXPECT_EQ(relaxed.lapTime, 64000u);

  const std::vector<DrkLapFacts> invalid = {{1000, 900, 1, true}, {70000, 69000, 1, false}, {0, 5, 1, false}};
  // Neither lap in the range is valid, so the first one is taken even though lap 2 has the shorter
  // lap time of 5. Lap 0 is valid but lies outside the range.
  const RunBestLaps first = SelectRunBestLaps(invalid, 1, 2, true);
  EXPECT_EQ(first.durationLap, 1);
  EXPECT_EQ(first.duration, 70000u);
  EXPECT_EQ(first.lapTimeLap, 1);
  EXPECT_EQ(first.lapTime, 69000u);
}

TEST(BestLaps, RangesOutsideTheListFindNothingAndReadNothing) {
  const std::vector<DrkLapFacts> laps = {{1000, 900, 1, true}};
  EXPECT_EQ(SelectRunBestLaps(laps, 3, 9, true).duration, kNoBestTime);
  EXPECT_EQ(SelectRunBestLaps({}, 0, 0, true).lapTime, kNoBestTime);
  // The range end of 9 lies past the list, yet lap 0 is still found.
  EXPECT_EQ(SelectRunBestLaps(laps, 0, 9, false).duration, 1000u);
}

}  // namespace
