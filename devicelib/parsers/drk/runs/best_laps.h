#pragma once
// The fastest laps of a run: by duration and by the logger's lap time, over the laps that are
// valid and of a kind that counts, with a fallback that drops the kind test.
#include <cstddef>
#include <cstdint>
#include <vector>

struct DrkLapFacts {
  uint32_t durationMs = 0;
  uint32_t lapTimeMs = 0;
  uint8_t kind = 0;
  bool valid = true;
};

inline constexpr uint32_t kNoBestTime = 0xFFFFFFFF;

struct RunBestLaps {
  uint16_t durationLap = 0;
  uint32_t duration = kNoBestTime;
  uint16_t lapTimeLap = 0;
  uint32_t lapTime = kNoBestTime;
};

// Kinds such as out, in and pit laps never count as a best lap.
bool IsAcceptedLapKind(uint8_t kind);

// Over the laps first..last (both included, clamped to the list).
RunBestLaps SelectRunBestLaps(const std::vector<DrkLapFacts>& laps, size_t first, size_t last, bool fallback);
