#include "core/parser/sessions.h"

void SRkSession::UpdateSummary() {
  lapCount = static_cast<uint32_t>(laps.size());
  bestLapNumber = -1;
  bestLapTime = std::numeric_limits<uint64_t>::max();
  uint64_t first = 0;
  uint64_t last = 0;
  for (const auto& [key, lap] : laps) {
    if (!lap) continue;
    if (first == 0) first = lap->startTime;
    if (lap->lapTime != 0 && lap->endTime != 0) {
      if (lap->lapTime < bestLapTime) {
        bestLapNumber = key;
        bestLapTime = lap->lapTime;
      }
      last = lap->endTime;
    } else {
      // An unfinished lap runs to the end of its last split that starts after the
      // previous lap ended.
      for (const auto& [splitKey, split] : lap->splits) {
        if (split && split->endTime != 0 && split->startTime >= last) last = split->endTime;
      }
    }
  }
  // Nothing ends a session without finished laps or splits: it then has no duration, rather
  // than one wrapped below zero.
  duration = last >= first ? last - first : 0;
}
