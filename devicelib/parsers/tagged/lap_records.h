#pragma once
// The logger's lap and split records in their three layouts, read into one form.
#include <cstdint>

struct LapRecord {
  uint8_t session = 0;
  uint8_t split = 0;  // 0 for a lap record
  uint16_t lap = 0;
  int32_t lapTimeMs = 0;
  int32_t splitTimeMs = 0;  // lap start to the end of this split (to the last split for a lap)
  uint8_t lapClass = 0;
  uint8_t kind = 0;
};

inline constexpr uint32_t kLapRecordV3Size = 20;   // logger time at 16
inline constexpr uint32_t kLapRecordV2Size = 32;   // logger time at 28
inline constexpr uint32_t kLapRecordOldSize = 28;  // the version-2 layout without a logger time

// Read from at least kLapRecordV3Size bytes.
LapRecord ReadLapRecordV3(const uint8_t* bytes);
// Read from at least kLapRecordOldSize bytes.
LapRecord ReadLapRecordV2(const uint8_t* bytes);
uint32_t ReadLapLoggerTime(const uint8_t* bytes, uint32_t offset);
