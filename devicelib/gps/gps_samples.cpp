/*
 * Holds what the GPS source kinds share: defaults for data a kind may not have, and the series,
 * mean, reference point and sample rate that derived classes work with. The reference point is
 * worked out on request through the derived ComputeReferencePoint, while the mean is handed out as
 * stored. SetRateFromIntervals turns counted fix intervals into the stored rate and, for a single
 * source, the period.
 */
#include "gps/gps_samples.h"

#include <array>
#include <cstring>
#include <functional>

#include "foundation/process/parallel_each.h"

void GpsFixSeries::Clear() {
  *this = GpsFixSeries{};
}

void GpsFixSeries::Size(size_t n) {
  // Each task writes one vector of its own, so they can run at once without a lock.
  std::array<std::function<void()>, 9> arrays = {
      [&] { fixTimesS.assign(n, 0.0); },
      [&] { ecefPositionsM.assign(n, Vec3{}); },
      [&] { ecefVelocitiesMps.assign(n, Vec3{}); },
      [&] { geodeticPositions.assign(n, GeodeticPosition{}); },
      [&] { enuPositionsM.assign(n, Vec3{}); },
      [&] { enuVelocitiesMps.assign(n, Vec3{}); },
      [&] { fixQualities.assign(n, GpsFixQuality{}); },
      [&] { fixDynamics.assign(n, GpsFixDynamics{}); },
      [&] { fixAccelerations.assign(n, GpsFixAccelerations{}); },
  };
  if (n < kFixesPerSizingWorker) {
    for (const auto& size : arrays) size();
    return;
  }
  ParallelEach(arrays, [](const std::function<void()>& size) { size(); });
}

CGPSSamples::CGPSSamples(const void* recordBase) : recordBase_(recordBase) {}

// A null base, or a fix below it, gives 0, the same as a fix at the base itself; 0x1038 over base
// 0x1000 gives 56.
uint64_t CGPSSamples::RecordOffset(const void* fix) const {
  const auto base = reinterpret_cast<uintptr_t>(recordBase_);
  const auto address = reinterpret_cast<uintptr_t>(fix);
  return base != 0 && address >= base ? address - base : 0;
}

// These defaults leave the caller's list as it came, neither filled nor cleared.
void CGPSSamples::GetRawFixes(std::vector<GpsFixRecord>&) {}
void CGPSSamples::GetDerivedSamples(std::vector<GpsDerivedSample>&) {}
void CGPSSamples::ResampleFixes(uint64_t, uint64_t, uint64_t, std::vector<GpsFixRecord>&) {}
double CGPSSamples::GetQuality() {
  return 0;
}
void CGPSSamples::GetTimeSyncPairs(std::vector<TimeSyncPair>&) {}
bool CGPSSamples::GetFirstFixDateTime(std::tm&) {
  return false;
}
bool CGPSSamples::AddFix(uint64_t, const GpsFixRecord&) {
  return false;
}
bool CGPSSamples::AddFix(uint64_t, const GpsFixRecordDouble&) {
  return false;
}
uint32_t CGPSSamples::RebuildGpsTime(uint32_t, int16_t, uint32_t) {
  return 0;
}
void CGPSSamples::GetLastGpsTime(int16_t&, uint32_t&) {}

void CGPSSamples::CountInvalidFixIntervals(std::map<std::string, int>& itowSteps,
                                           std::map<std::string, int>& loggerSteps) {
  itowSteps.clear();
  loggerSteps.clear();
}

GpsPoint CGPSSamples::GetMeanPosition() const {
  return {meanEcefCm_, meanLatitude_, meanLongitude_, meanHeight_};
}

GpsPoint CGPSSamples::GetReferencePoint() {
  if (referenceEcefM_.x == 0 && referenceEcefM_.y == 0 && referenceEcefM_.z == 0) ComputeReferencePoint();
  return {referenceEcefM_, referenceLatitude_, referenceLongitude_, referenceHeight_};
}

void CGPSSamples::ShiftTimes(uint64_t fromUs, uint64_t toUs) {
  const uint64_t d = toUs - fromUs;  // modulo 2^64: a shift back wraps and adds correctly
  for (auto& t : series_.fixTimesUs) t += d;
  // Converted one by one because d is unsigned: from 3000000 to 1000000 this is -2.0, where d has
  // wrapped.
  const double seconds = static_cast<double>(toUs) * 0.000001 - static_cast<double>(fromUs) * 0.000001;
  for (auto& t : series_.fixTimesS) t += seconds;
}

void CGPSSamples::SetRateFromIntervals(const std::map<uint32_t, uint32_t>& intervalCounts,
                                       bool doubleSource) {
  if (intervalCounts.empty()) return;
  uint32_t mode = 0, best = 0;
  for (const auto& [interval, count] : intervalCounts) {
    if (count > best) {  // ascending keys: the smallest interval wins a tie
      best = count;
      mode = interval;
    }
  }
  static constexpr uint32_t kNominal[] = {1000, 500, 250, 167, 166, 125, 100, 50, 40, 20};
  // A double source leaves out 20, so its shortest interval is 40.
  const size_t members = doubleSource ? 9 : 10;
  uint32_t snapped = mode;
  if (mode != 100) {
    uint32_t closest = kNominal[0];
    uint64_t closestDistance = UINT64_MAX;
    for (size_t i = 0; i < members; ++i) {
      const uint64_t distance = mode > kNominal[i] ? mode - kNominal[i] : kNominal[i] - mode;
      // Strict, so a tie goes to the earlier, longer interval: 45 lies 5 from both 50 and 40 and
      // becomes 50, which is 20 Hz.
      if (distance < closestDistance) {
        closestDistance = distance;
        closest = kNominal[i];
      }
    }
    snapped = closest;
  }
  // 6 Hz has no whole period in ms, so 166 and 167 both stand for it. The divisor is never 0,
  // being 100 or a list member.
  const float rate = snapped == 166 || snapped == 167 ? 6.0f : 1000.0f / static_cast<float>(snapped);
  sampleRateHz_ = rate;
  // Truncated, so 6 Hz gives 166 even when the interval was 167; a double source keeps the period
  // it had.
  if (!doubleSource) samplePeriodMs_ = static_cast<uint32_t>(1000.0f / rate);
}
