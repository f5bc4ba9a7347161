#pragma once
// GPS time: week and time of week since the GPS epoch (1980-01-06 00:00 UTC), as one number
// and as Unix or calendar time. No leap seconds are applied anywhere.
#include <cstdint>
#include <ctime>

inline constexpr uint64_t kGpsWeekMs = 604800000;
inline constexpr int64_t kGpsEpochUnixSeconds = 315964800;

// Milliseconds since the GPS epoch; the fraction of towMs is dropped.
uint64_t GpsTimeMs(int32_t week, double towMs);
uint64_t GpsTimeUs(int32_t week, double towMs);

struct UnixTime {
  int64_t seconds = 0;
  double fraction = 0;  // 0 to below 1
};
// secondsOfWeek outside +-1e9 counts as 0; the adjustment is subtracted from the fraction.
UnixTime GpsToUnixTime(int32_t week, double secondsOfWeek, double adjustment);
// UTC calendar time of a GPS time in ms (fraction dropped); all fields 0 when it can't be converted.
std::tm GpsTimeMsToUtc(uint64_t gpsMs);
// UTC calendar time of Unix seconds; all fields 0 when it can't be converted.
std::tm UnixSecondsToUtc(int64_t seconds);
