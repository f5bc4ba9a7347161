// How a 56-byte fix enters its source: judged against the last fix by the logger clock, then by
// the GPS clock, and repaired across a jump of the logger clock when the GPS time allows it.
#include <cstring>

#include "gps/gps_time.h"
#include "gps/nav_sol_samples.h"

namespace {

uint64_t GpsTimeOf(const GpsFixRecord& fix) {
  return GpsTimeMs(fix.GpsWeek(), fix.ITowMs());
}

}  // namespace

void CNavSolSamples::Accept(GpsFixRecord fix) {
  acceptedFixes_.push_back(fix);
  if (IsInvalidFix(fix)) {
    stats_.CountCode(fix.GpsFix());
  } else {
    ++stats_.validFixes;
  }
  lastFix_ = fix;
}

bool CNavSolSamples::AddFix(uint64_t callerTimeUs, const GpsFixRecord& fix) {
  const auto c = static_cast<uint32_t>(callerTimeUs / 1000);
  const uint32_t limit = c + 1000;  // unsigned 32-bit, as the logger clock
  const uint64_t offset = RecordOffset(&fix);
  const uint32_t t = fix.LoggerTimeMs();
  const uint32_t lastT = lastFix_.LoggerTimeMs();

  receivedFixes_.push_back(fix);
  if (std::memcmp(fix.bytes + 4, lastFix_.bytes + 4, sizeof fix.bytes - 4) == 0) return false;
  if (t == lastT) {
    lastFix_ = fix;
    stats_.AddEvent(t, c, t, offset);
    return false;
  }
  if (t < lastT || GpsTimeOf(fix) <= GpsTimeOf(lastFix_)) {
    stats_.AddDiscardedSample(t, c, lastT, offset);
    return false;
  }
  if (t <= limit) {
    Accept(fix);
    return true;
  }

  // Late: the logger clock jumped ahead of the caller. Take the step from the GPS clock instead.
  const bool valid = !IsInvalidFix(fix);
  const int16_t week = fix.GpsWeek(), lastWeek = lastFix_.GpsWeek();
  const uint32_t tow = fix.ITowMs(), lastTow = lastFix_.ITowMs();
  const bool sameWeek = week == lastWeek && tow > lastTow;
  const bool nextWeek = week == lastWeek + 1;
  const int64_t d = int64_t{tow} + static_cast<int64_t>(kGpsWeekMs) - int64_t{lastTow};
  uint32_t repaired = t;
  if (valid) {
    if (sameWeek) repaired = lastT + (tow - lastTow);
    if (nextWeek && d > 0) repaired = lastT + static_cast<uint32_t>(d);
  }
  if (repaired <= limit) {
    stats_.AddTimeGap(t, c, lastT, offset);
    GpsFixRecord stored = fix;
    stored.SetLoggerTimeMs(repaired);
    Accept(stored);
    return false;
  }
  if (!valid) {
    stats_.CountCode(fix.GpsFix());
    return false;
  }
  stats_.AddDiscardedSample(t, c, lastT, offset);
  if (acceptedFixes_.empty()) return false;
  // Keep the last fix in step with GPS time so that the fixes after the jump are judged by it.
  if (sameWeek) {
    lastFix_.SetLoggerTimeMs(lastT + (tow - lastTow));
    lastFix_.SetITowMs(tow);
  }
  if (nextWeek) {
    if (d > 0) lastFix_.SetLoggerTimeMs(lastT + static_cast<uint32_t>(d));
    lastFix_.SetITowMs(tow);
    lastFix_.SetGpsWeek(week);
  }
  return false;
}
