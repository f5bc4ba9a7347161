#pragma once
// What a GPS source records about the fixes it received: valid fixes, invalid fix types, and the
// fixes it discarded, accepted across a time gap or replaced.
#include <cstdint>
#include <map>
#include <vector>

struct GpsFixEvent {
  uint32_t fixTimeMs = 0;
  uint32_t callerTimeMs = 0;
  uint32_t lastFixTimeMs = 0;
  uint64_t recordOffset = 0;

  bool operator==(const GpsFixEvent&) const = default;
};

struct SStatGPS {
  uint32_t validFixes = 0;
  std::map<uint8_t, uint32_t> codeCounts;
  std::vector<GpsFixEvent> discardedSamples;
  std::vector<GpsFixEvent> timeGaps;
  std::vector<GpsFixEvent> replacements;

  void AddEvent(uint32_t fixTime, uint32_t callerTime, uint32_t lastTime, uint64_t offset) {
    replacements.push_back({fixTime, callerTime, lastTime, offset});
  }
  void AddDiscardedSample(uint32_t fixTime, uint32_t callerTime, uint32_t lastTime, uint64_t offset) {
    discardedSamples.push_back({fixTime, callerTime, lastTime, offset});
  }
  void AddTimeGap(uint32_t fixTime, uint32_t callerTime, uint32_t lastTime, uint64_t offset) {
    timeGaps.push_back({fixTime, callerTime, lastTime, offset});
  }
  void CountCode(uint8_t code) { ++codeCounts[code]; }
};
