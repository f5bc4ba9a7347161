// Reading a 56-byte source and moving its clock.
#include <algorithm>
#include <limits>
#include <string>

#include "gps/gps_time.h"
#include "gps/nav_sol_samples.h"

namespace {

void AddToLoggerTime(GpsFixRecord& fix, int32_t ms) {
  fix.SetLoggerTimeMs(fix.LoggerTimeMs() + static_cast<uint32_t>(ms));  // wraps like the field
}

// The first accepted fix that passes the validity test, or null.
const GpsFixRecord* FirstValid(const std::vector<GpsFixRecord>& fixes) {
  for (const auto& fix : fixes) {
    if (!IsInvalidFix(fix)) return &fix;
  }
  return nullptr;
}

}  // namespace

// Records hold whole milliseconds and the series microseconds, so the two move by slightly
// different amounts: a shift of -1500 us moves the records by -1 ms, as the division drops the
// rest, and the series by the full -1500 us. lastFix_ moves too, to stay on the same clock as the
// lists.
void CNavSolSamples::ShiftTimes(uint64_t fromUs, uint64_t toUs) {
  const auto d = static_cast<int64_t>(toUs - fromUs);
  const auto m = static_cast<int32_t>(d / 1000);
  AddToLoggerTime(lastFix_, m);
  for (auto& fix : acceptedFixes_) AddToLoggerTime(fix, m);
  for (auto& fix : receivedFixes_) AddToLoggerTime(fix, m);
  CGPSSamples::ShiftTimes(fromUs, toUs);
}

// Gives each accepted fix the GPS time that follows from its logger time, taking referenceMs as
// the logger time of week and towMs. Received fixes and the series keep their values. Returns the
// last fix's logger time, or 0 without fixes.
uint32_t CNavSolSamples::RebuildGpsTime(uint32_t referenceMs, int16_t week, uint32_t towMs) {
  for (auto& fix : acceptedFixes_) {
    uint32_t n = fix.LoggerTimeMs() + towMs - referenceMs;
    int32_t fixWeek = week;
    if (n > kGpsWeekMs) {
      // The number of weeks to carry, at most 7 for a 32-bit n. With reference 1000, towMs
      // 604799000 and logger time 3000, n is 604801000, so k is 1, n becomes 1000 and the week
      // goes up by one.
      const uint32_t k = (n - static_cast<uint32_t>(kGpsWeekMs) - 1) / static_cast<uint32_t>(kGpsWeekMs) + 1;
      n -= k * static_cast<uint32_t>(kGpsWeekMs);
      fixWeek += static_cast<int32_t>(k);
    }
    fix.SetGpsWeek(static_cast<int16_t>(fixWeek));
    fix.SetITowMs(n);
  }
  return acceptedFixes_.empty() ? 0 : acceptedFixes_.back().LoggerTimeMs();
}

// Without fixes the first time is the largest value and GetLastTime gives 0, so an empty source
// has its first time after its last.
uint64_t CNavSolSamples::GetFirstTime() {
  return acceptedFixes_.empty() ? std::numeric_limits<uint64_t>::max()
                                : uint64_t{acceptedFixes_.front().LoggerTimeMs()} * 1000;
}

uint64_t CNavSolSamples::GetLastTime() {
  return acceptedFixes_.empty() ? 0 : uint64_t{acceptedFixes_.back().LoggerTimeMs()} * 1000;
}

void CNavSolSamples::GetLastGpsTime(int16_t& week, uint32_t& towMs) {
  week = acceptedFixes_.empty() ? 0 : acceptedFixes_.back().GpsWeek();
  towMs = acceptedFixes_.empty() ? 0 : acceptedFixes_.back().ITowMs();
}

void CNavSolSamples::GetRawFixes(std::vector<GpsFixRecord>& fixes) {
  // Room made once: grown fix by fix, a long series would be copied and faulted in again and
  // again on the caller's thread.
  fixes.reserve(fixes.size() + static_cast<size_t>(std::count_if(
                                   acceptedFixes_.begin(), acceptedFixes_.end(),
                                   [](const GpsFixRecord& fix) { return !IsInvalidFix(fix); })));
  for (const auto& fix : acceptedFixes_) {
    if (!IsInvalidFix(fix)) fixes.push_back(fix);
  }
}

// The mean PAccCm of the valid fixes; 0 also stands for having none.
double CNavSolSamples::GetQuality() {
  double sum = 0;
  size_t count = 0;
  for (const auto& fix : acceptedFixes_) {
    if (IsInvalidFix(fix)) continue;
    sum += fix.PAccCm();
    ++count;
  }
  return count == 0 ? 0 : sum / static_cast<double>(count);
}

void CNavSolSamples::GetTimeSyncPairs(std::vector<TimeSyncPair>& pairs) {
  uint32_t l0 = 0, t0 = 0;
  for (const auto& fix : receivedFixes_) {
    if (IsInvalidFix(fix)) continue;
    if (l0 == 0) l0 = fix.LoggerTimeMs();
    if (t0 == 0) t0 = fix.ITowMs();
    // Both differences are unsigned and the cast restores the sign: 998 ms on the logger against
    // 1000 ms of GPS time gives -2.
    const auto drift = static_cast<int32_t>((fix.LoggerTimeMs() - l0) - (fix.ITowMs() - t0));
    pairs.emplace_back(uint64_t{fix.LoggerTimeMs()} * 1000, drift);
  }
}

bool CNavSolSamples::GetFirstFixDateTime(std::tm& dateTime) {
  const GpsFixRecord* fix = FirstValid(acceptedFixes_);
  if (!fix) return false;
  // A negative FTowNs can move the time into the second before: 5000 ms with -200 ns falls in
  // second 4.
  const double seconds = fix->ITowMs() * 0.001 + fix->FTowNs() * 0.000000001;
  dateTime = UnixSecondsToUtc(GpsToUnixTime(fix->GpsWeek(), seconds, 0).seconds);
  return true;
}

// Adding the result to a logger time in us gives GPS time in us. It rests on the first valid fix
// alone, to the millisecond, since FTowNs is left out.
int64_t CNavSolSamples::GetGpsClockOffset() {
  const GpsFixRecord* fix = FirstValid(acceptedFixes_);
  if (!fix) return 0;
  return static_cast<int64_t>(GpsTimeUs(fix->GpsWeek(), fix->ITowMs())) - int64_t{fix->LoggerTimeMs()} * 1000;
}

void CNavSolSamples::CountInvalidFixIntervals(std::map<std::string, int>& itowSteps,
                                              std::map<std::string, int>& loggerSteps) {
  itowSteps.clear();
  loggerSteps.clear();
  const GpsFixRecord* previous = nullptr;
  for (const auto& fix : receivedFixes_) {
    if (!IsInvalidFix(fix)) continue;
    // An invalid fix with both times 0 has no time to measure from, so no step is counted after
    // it.
    if (previous && (previous->LoggerTimeMs() != 0 || previous->ITowMs() != 0)) {
      // The cast makes a step back a negative key: from 1000 to 800 counts under "-200". Keys are
      // text, so the map sorts "1000" before "200".
      ++loggerSteps[std::to_string(static_cast<int32_t>(fix.LoggerTimeMs() - previous->LoggerTimeMs()))];
      ++itowSteps[std::to_string(static_cast<int32_t>(fix.ITowMs() - previous->ITowMs()))];
    }
    // Set for invalid fixes only, so a step spans the valid fixes in between.
    previous = &fix;
  }
}
