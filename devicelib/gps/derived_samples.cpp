// Per-fix derived records and the sample-and-hold fix grid of both kinds of source.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gps/gps_radius.h"
#include "gps/gps_time.h"
#include "gps/nav_sol_samples.h"
#include "gps/nav_sol_samples_double.h"

namespace {

// The record of series entry k for a fix with this logger time and GPS time.
GpsDerivedSample DerivedSample(const GpsFixSeries& s, size_t k, uint64_t loggerTimeUs, uint64_t gpsTimeMs) {
  // k must be below SeriesLength, as no index is checked here. The radius comes last because it is
  // worked out from the speed and gyro already stored in the record.
  GpsDerivedSample d;
  d.loggerTimeUs = loggerTimeUs;
  d.gpsTimeMs = gpsTimeMs;
  d.latitude = s.geodeticPositions[k].latitude;
  d.longitude = s.geodeticPositions[k].longitude;
  d.altitude = static_cast<float>(s.geodeticPositions[k].height);
  d.speed = static_cast<float>(s.fixDynamics[k].speed3d);
  d.heading = d.headingAgain = static_cast<float>(s.fixDynamics[k].heading);
  d.slope = static_cast<float>(s.fixDynamics[k].slope);
  d.lateral = static_cast<float>(s.fixAccelerations[k].lateral);
  d.inlineG = static_cast<float>(s.fixAccelerations[k].inlineG);
  d.gyro = static_cast<float>(s.fixAccelerations[k].gyro);
  d.posAccuracyCm = d.posAccuracyCmAgain = static_cast<float>(s.fixQualities[k].pAccM * 100);
  d.speedAccuracy = static_cast<float>(s.fixQualities[k].sAccMps);
  const double sv = s.fixQualities[k].numSv;
  // The count is held as a double; one outside 0 to 255, or NaN, becomes 0, because converting it
  // to a byte would be undefined.
  d.numSv = sv >= 0 && sv < 256 ? static_cast<uint8_t>(sv) : 0;
  d.radius = DerivedRadius(d.speed, d.gyro);
  return d;
}

size_t SeriesLength(const GpsFixSeries& s) {
  // One index walks all four arrays together, so the shortest sets the limit.
  return std::min(
      {s.geodeticPositions.size(), s.fixDynamics.size(), s.fixAccelerations.size(), s.fixQualities.size()});
}

uint32_t RoundedMs(uint64_t us) {
  // Rounds to the nearest millisecond: 1600 us gives 2.1 and so 2, 1400 us gives 1.9 and so 1.
  return static_cast<uint32_t>(static_cast<double>(us) * 0.001 + 0.5);
}

// One record per grid step from start to end, each a copy of the latest fix before the grid time.
template <typename Fix, typename Write>
void HoldOnGrid(const std::vector<Fix>& fixes, uint64_t periodUs, uint64_t t, uint64_t endUs, Write write,
                std::vector<GpsFixRecord>& out) {
  // With no fixes timeUs(0) has nothing to read, and a zero period would leave t standing still.
  if (fixes.empty() || periodUs == 0) return;
  auto timeUs = [&](size_t i) {
    // Both layouts' times pass through double and lose their fraction, so 1234.7 ms becomes
    // 1234000 us. A time that is negative, NaN or past 32 bits counts as 0.
    const double ms = fixes[i].LoggerTimeMs();
    return ms >= 0 && ms < 4294967296.0 ? uint64_t{static_cast<uint32_t>(ms)} * 1000 : 0;
  };
  // Grid times ahead of the first fix get a record that is zero but for its time: a first fix at
  // 2000 ms, a start of 0 and a step of 500 ms make four of them.
  while (t < timeUs(0)) {
    GpsFixRecord empty{};
    empty.SetLoggerTimeMs(RoundedMs(t));
    out.push_back(empty);
    t += periodUs;
  }
  // The last fix is held up to the end.
  size_t current = 0;
  while (t <= endUs) {
    // Moves on without writing until the next fix lies after t; a fix exactly at t is taken. Fixes
    // at 100 and 250 ms on a 100 ms grid give the first at 100 and 200, the second at 300. The
    // fixes must be in time order.
    if (current + 1 < fixes.size() && t >= timeUs(current + 1)) {
      ++current;
      continue;
    }
    GpsFixRecord held = write(fixes[current]);
    held.SetLoggerTimeMs(RoundedMs(t));
    out.push_back(held);
    // Adding the period would wrap t round to a small value and the loop would begin again.
    if (t > UINT64_MAX - periodUs) break;
    t += periodUs;
  }
}

}  // namespace

void CNavSolSamples::GetDerivedSamples(std::vector<GpsDerivedSample>& samples) {
  if (series_.fixTimesUs.empty()) ComputeDerivedSeries();
  if (series_.fixTimesUs.empty()) return;
  const size_t length = SeriesLength(series_);
  size_t k = 0;
  for (const auto& fix : acceptedFixes_) {
    // The skipped fixes must be the ones the series left out, or k would pair one fix's times with
    // another's values.
    if (IsInvalidFix(fix)) continue;
    if (k >= length) break;
    samples.push_back(DerivedSample(series_, k, uint64_t{fix.LoggerTimeMs()} * 1000,
                                    GpsTimeMs(fix.GpsWeek(), fix.ITowMs())));
    ++k;
  }
}

void CNavSolSamplesDouble::GetDerivedSamples(std::vector<GpsDerivedSample>& samples) {
  if (series_.fixTimesUs.empty()) ComputeDerivedSeries();
  if (series_.fixTimesUs.empty()) return;
  const size_t length = SeriesLength(series_);
  size_t k = 0;
  for (const auto& fix : acceptedFixes_) {
    if (!IsCountedDoubleFix(fix.GpsFix())) continue;
    if (k >= length) break;
    const float ms = fix.LoggerTimeMs();
    const uint64_t loggerUs = ms >= 0 && ms < 1.8e19f ? static_cast<uint64_t>(ms) * 1000 : 0;
    const GpsDerivedSample d = DerivedSample(series_, k, loggerUs, GpsTimeMs(fix.GpsWeek(), fix.ITowMs()));
    // Counted before the test below, so a dropped fix still uses up its series entry.
    ++k;
    // A fix at the position of the one before adds nothing.
    if (!samples.empty() && samples.back().latitude == d.latitude &&
        samples.back().longitude == d.longitude && samples.back().altitude == d.altitude) {
      continue;
    }
    samples.push_back(d);
  }
}

void CNavSolSamples::ResampleFixes(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                                   std::vector<GpsFixRecord>& out) {
  HoldOnGrid(
      acceptedFixes_, periodUs, startUs, endUs, [](const GpsFixRecord& fix) { return fix; }, out);
}

void CNavSolSamplesDouble::ResampleFixes(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                                         std::vector<GpsFixRecord>& out) {
  // The fields both layouts share are copied as they are; position and velocity become whole
  // centimetres, as the raw fixes of this source do.
  HoldOnGrid(
      acceptedFixes_, periodUs, startUs, endUs,
      [](const GpsFixRecordDouble& fix) {
        GpsFixRecord record{};
        std::memcpy(record.bytes, fix.bytes, 16);
        for (int axis = 0; axis < 3; ++axis) {
          const double p = fix.EcefCm(axis), v = fix.EcefVelocityCms(axis);
          // The cast drops the fraction, so -12.7 becomes -12; NaN or a value beyond 32 bits is
          // written as 0.
          record.Write(16 + 4 * axis, p > -2147483649.0 && p < 2147483648.0 ? static_cast<int32_t>(p) : 0);
          record.Write(32 + 4 * axis, v > -2147483649.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : 0);
        }
        record.Write(28, fix.PAccCm());
        record.Write(44, fix.SAccCms());
        record.bytes[51] = fix.NumSv();
        return record;
      },
      out);
}
