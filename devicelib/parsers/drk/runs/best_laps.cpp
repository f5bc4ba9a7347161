/*
 * Finds a run's fastest lap by duration and by lap time in a single pass, so the two results can
 * name different laps. Strict comparisons leave a tie with the earlier lap. With the fallback,
 * refused kinds compete too, and a measure that still has no result takes the range's first lap as
 * it is, even an invalid one.
 */
#include "parsers/drk/runs/best_laps.h"

#include <algorithm>

bool IsAcceptedLapKind(uint8_t kind) {
  static constexpr uint8_t kRefused[] = {2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  14,  15,  16,
                                         49, 50, 51, 53, 54, 128, 131, 133, 134, 135, 137, 138, 139};
  return std::find(std::begin(kRefused), std::end(kRefused), kind) == std::end(kRefused);
}

RunBestLaps SelectRunBestLaps(const std::vector<DrkLapFacts>& laps, size_t first, size_t last,
                              bool fallback) {
  RunBestLaps best;
  if (laps.empty() || first >= laps.size()) return best;
  last = std::min(last, laps.size() - 1);
  for (size_t i = first; i <= last; ++i) {
    const DrkLapFacts& lap = laps[i];
    if (!lap.valid || (!fallback && !IsAcceptedLapKind(lap.kind))) continue;
    // A duration of 0 is passed over; lap times are compared without such a test.
    if (lap.durationMs != 0 && lap.durationMs < best.duration) {
      best.duration = lap.durationMs;
      best.durationLap = static_cast<uint16_t>(i);
    }
    if (lap.lapTimeMs < best.lapTime) {
      best.lapTime = lap.lapTimeMs;
      best.lapTimeLap = static_cast<uint16_t>(i);
    }
  }
  if (fallback && best.duration == kNoBestTime) {
    best.duration = laps[first].durationMs;
    best.durationLap = static_cast<uint16_t>(first);
  }
  if (fallback && best.lapTime == kNoBestTime) {
    best.lapTime = laps[first].lapTimeMs;
    best.lapTimeLap = static_cast<uint16_t>(first);
  }
  return best;
}
