// The double-precision source: intake, clock and accessors.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "gps/gps_time.h"
#include "gps/nav_sol_samples_double.h"

namespace {

// The float millisecond time as whole milliseconds, 0 for what no unsigned integer holds.
uint32_t WholeMs(float ms) {
  // The test is phrased so that NaN fails it as well, because casting NaN or an out-of-range float
  // to an integer is undefined. The fraction is cut, so 1234.9 gives 1234.
  if (!(ms >= 0 && ms < 4294967296.0f)) return 0;
  return static_cast<uint32_t>(ms);
}

// Points into the vector it was given, so the result lasts only until that vector changes; null
// when no fix counts.
const GpsFixRecordDouble* FirstCounted(const std::vector<GpsFixRecordDouble>& fixes) {
  for (const auto& fix : fixes) {
    if (IsCountedDoubleFix(fix.GpsFix())) return &fix;
  }
  return nullptr;
}

int32_t TruncateCm(double cm) {
  // The bounds lie one whole step outside the int32 range because the cast truncates toward zero:
  // -2147483648.5 still becomes -2147483648. NaN fails the test and gives 0.
  if (!(cm > -2147483649.0 && cm < 2147483648.0)) return 0;
  return static_cast<int32_t>(cm);
}

}  // namespace

// Every fix goes into receivedFixes_; the checks then decide whether it also joins acceptedFixes_.
// A repeat, a second fix at the same logger time and a fix older than the last are not accepted.
// One more than a second ahead of the caller is accepted, with a time rebuilt from the GPS step
// where that is possible, but the method still returns false.
bool CNavSolSamplesDouble::AddFix(uint64_t callerTimeUs, const GpsFixRecordDouble& fix) {
  const auto c = static_cast<uint32_t>(callerTimeUs / 1000);
  const uint64_t offset = RecordOffset(&fix);
  const float t = fix.LoggerTimeMs();
  const float lastT = lastFix_.LoggerTimeMs();
  auto event = [&](auto add) { (stats_.*add)(WholeMs(t), c, WholeMs(lastT * 1000), offset); };

  receivedFixes_.push_back(fix);
  if (std::memcmp(fix.bytes, lastFix_.bytes, sizeof fix.bytes) == 0) return false;
  // The newcomer only becomes the reference for later comparisons; acceptedFixes_ keeps the fix it
  // already holds for this time.
  if (t == lastT) {
    lastFix_ = fix;
    event(&SStatGPS::AddEvent);
    return false;
  }
  if (t < lastT) {
    event(&SStatGPS::AddDiscardedSample);
    return false;
  }
  const float limit = static_cast<float>(c) + 1000.0f;
  float chosen = t;
  bool onTime = true;
  if (t > limit) {
    onTime = false;
    const uint8_t gpsFix = fix.GpsFix();
    if (IsCountedDoubleFix(gpsFix)) {
      const uint32_t tow = fix.ITowMs(), lastTow = lastFix_.ITowMs();
      // The GPS clock supplies the step the logger clock lost: with lastT 5000 and a time of week
      // going from 100000 to 100200, the fix is placed at 5200.
      if (fix.GpsWeek() == lastFix_.GpsWeek() && tow > lastTow)
        chosen = lastT + static_cast<float>(tow - lastTow);
      // Across a week boundary the time of week restarts, so one week is added before subtracting:
      // 604799900 followed by 100 gives a step of 200 ms. Signed 64-bit arithmetic lets the d > 0
      // test work.
      const int64_t d = int64_t{tow} + static_cast<int64_t>(kGpsWeekMs) - int64_t{lastTow};
      if (fix.GpsWeek() == lastFix_.GpsWeek() + 1 && d > 0) chosen = lastT + static_cast<float>(d);
    }
    if (chosen > limit) {
      if (!IsValidFixType(gpsFix)) {
        stats_.CountCode(gpsFix);
      } else {
        event(&SStatGPS::AddDiscardedSample);
        lastFix_ = fix;
      }
    }
    event(&SStatGPS::AddTimeGap);
  }
  GpsFixRecordDouble stored = fix;
  stored.SetLoggerTimeMs(chosen);
  acceptedFixes_.push_back(stored);
  if (IsCountedDoubleFix(stored.GpsFix())) {
    ++stats_.validFixes;
  } else {
    stats_.CountCode(stored.GpsFix());
  }
  // The next fix is judged against the time as stored, which after a repair differs from the time
  // the fix arrived with.
  lastFix_ = stored;
  return onTime;
}

void CNavSolSamplesDouble::ShiftTimes(uint64_t fromUs, uint64_t toUs) {
  // The unsigned difference wraps for a backward shift and the signed cast restores it: 5000000 to
  // 3500000 gives -1500000, hence -1500 ms. Any part below a millisecond is dropped.
  const auto d = static_cast<int64_t>(toUs - fromUs);
  const auto m = static_cast<float>(d / 1000);
  auto move = [m](GpsFixRecordDouble& fix) { fix.SetLoggerTimeMs(fix.LoggerTimeMs() + m); };
  // The last fix has to move along with the lists, or AddFix would compare new fixes with a time
  // on the old clock.
  move(lastFix_);
  for (auto& fix : acceptedFixes_) move(fix);
  for (auto& fix : receivedFixes_) move(fix);
  CGPSSamples::ShiftTimes(fromUs, toUs);
}

// Gives each accepted fix the GPS time that lies as far from week and towMs as its logger time
// lies from referenceMs. Received fixes and lastFix_ keep their GPS times. Returns the logger time
// of the last accepted fix, 0 with none.
uint32_t CNavSolSamplesDouble::RebuildGpsTime(uint32_t referenceMs, int16_t week, uint32_t towMs) {
  for (auto& fix : acceptedFixes_) {
    const float n = static_cast<float>(towMs) + (fix.LoggerTimeMs() - static_cast<float>(referenceMs));
    uint32_t tow = WholeMs(n);
    int32_t fixWeek = week;
    // Whole weeks are carried into the week number, leaving 1 up to one full week: 604806400 gives
    // k = 1, a time of 6400 and the following week.
    if (tow > kGpsWeekMs) {
      const uint32_t k =
          (tow - static_cast<uint32_t>(kGpsWeekMs) - 1) / static_cast<uint32_t>(kGpsWeekMs) + 1;
      tow -= k * static_cast<uint32_t>(kGpsWeekMs);
      fixWeek += static_cast<int32_t>(k);
    }
    fix.SetGpsWeek(static_cast<int16_t>(fixWeek));
    fix.SetITowMs(tow);
  }
  return acceptedFixes_.empty() ? 0 : WholeMs(acceptedFixes_.back().LoggerTimeMs());
}

uint64_t CNavSolSamplesDouble::GetFirstTime() {
  return acceptedFixes_.empty() ? std::numeric_limits<uint64_t>::max()
                                : uint64_t{WholeMs(acceptedFixes_.front().LoggerTimeMs())} * 1000;
}

uint64_t CNavSolSamplesDouble::GetLastTime() {
  return acceptedFixes_.empty() ? 0 : uint64_t{WholeMs(acceptedFixes_.back().LoggerTimeMs())} * 1000;
}

void CNavSolSamplesDouble::GetLastGpsTime(int16_t& week, uint32_t& towMs) {
  week = acceptedFixes_.empty() ? 0 : acceptedFixes_.back().GpsWeek();
  towMs = acceptedFixes_.empty() ? 0 : acceptedFixes_.back().ITowMs();
}

// Appends the counted fixes to the caller's vector in the 56-byte layout, without clearing it
// first; fields that are not set here stay zero.
void CNavSolSamplesDouble::GetRawFixes(std::vector<GpsFixRecord>& fixes) {
  fixes.reserve(fixes.size() + static_cast<size_t>(std::count_if(
                                   acceptedFixes_.begin(), acceptedFixes_.end(),
                                   [](const auto& fix) { return IsCountedDoubleFix(fix.GpsFix()); })));
  for (const auto& fix : acceptedFixes_) {
    if (!IsCountedDoubleFix(fix.GpsFix())) continue;
    GpsFixRecord raw{};
    raw.SetLoggerTimeMs(WholeMs(fix.LoggerTimeMs()));
    raw.SetITowMs(fix.ITowMs());
    raw.SetGpsWeek(fix.GpsWeek());
    raw.bytes[14] = fix.GpsFix();
    raw.bytes[15] = fix.Flags();
    for (int axis = 0; axis < 3; ++axis) {
      raw.Write(16 + 4 * axis, TruncateCm(fix.EcefCm(axis)));
      raw.Write(32 + 4 * axis, TruncateCm(fix.EcefVelocityCms(axis)));
    }
    raw.Write(28, fix.PAccCm());
    raw.Write(44, fix.SAccCms());
    raw.bytes[51] = fix.NumSv();
    fixes.push_back(raw);
  }
}

bool CNavSolSamplesDouble::GetFirstFixDateTime(std::tm& dateTime) {
  const GpsFixRecordDouble* fix = FirstCounted(acceptedFixes_);
  if (!fix) return false;
  // The nanosecond field refines the whole milliseconds before the conversion to a calendar date.
  const double seconds = fix->ITowMs() * 0.001 + fix->FTowNs() * 0.000000001;
  dateTime = UnixSecondsToUtc(GpsToUnixTime(fix->GpsWeek(), seconds, 0).seconds);
  return true;
}

int64_t CNavSolSamplesDouble::GetGpsClockOffset() {
  const GpsFixRecordDouble* fix = FirstCounted(acceptedFixes_);
  if (!fix) return 0;
  // Adding this offset to a logger time in microseconds gives GPS time. A result of 0 is also what
  // a source without a counted fix returns.
  return static_cast<int64_t>(GpsTimeUs(fix->GpsWeek(), fix->ITowMs())) -
         int64_t{WholeMs(fix->LoggerTimeMs())} * 1000;
}
