/*
 * Joins GPS week and time of week into one count, and converts GPS time to Unix and calendar time.
 * GpsTimeMsToUtc splits such a count again and passes it through GpsToUnixTime and
 * UnixSecondsToUtc.
 */
#include "gps/gps_time.h"

#include <cmath>

namespace {

// Toward zero, with values no integer holds taken as 0 rather than left undefined.
int64_t TruncateToInt64(double value) {
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(std::fabs(value) < 9.2e18)) return 0;
  return static_cast<int64_t>(value);
}

}  // namespace

uint64_t GpsTimeMs(int32_t week, double towMs) {
  // Added unsigned, so a negative towMs wraps and counts back: week 1 with -1 gives 604799999.
  return static_cast<uint64_t>(int64_t{week} * static_cast<int64_t>(kGpsWeekMs)) +
         static_cast<uint64_t>(TruncateToInt64(towMs));
}

uint64_t GpsTimeUs(int32_t week, double towMs) {
  return 1000 * GpsTimeMs(week, towMs);
}

UnixTime GpsToUnixTime(int32_t week, double secondsOfWeek, double adjustment) {
  double s = secondsOfWeek;
  if (!(s >= -1e9 && s <= 1e9)) s = 0;
  const double whole = std::trunc(s);
  const double f = (s - whole) - adjustment;
  // The floor carries whole seconds out of the fraction: 10.25 with adjustment 0.5 gives f = -0.25
  // and k = -1, so second 9 and fraction 0.75.
  const double k = std::floor(f);
  UnixTime result;
  result.seconds =
      kGpsEpochUnixSeconds + TruncateToInt64(k) + int64_t{week} * 604800 + static_cast<int64_t>(whole);
  result.fraction = f - k;
  return result;
}

std::tm UnixSecondsToUtc(int64_t seconds) {
  std::tm calendar{};
  const std::time_t t = static_cast<std::time_t>(seconds);
  if (!gmtime_r(&t, &calendar)) calendar = std::tm{};
  return calendar;
}

std::tm GpsTimeMsToUtc(uint64_t gpsMs) {
  const auto week = static_cast<int32_t>(gpsMs / kGpsWeekMs);
  const double seconds = static_cast<double>(gpsMs % kGpsWeekMs) * 0.001;
  return UnixSecondsToUtc(GpsToUnixTime(week, seconds, 0).seconds);
}
