/*
 * Turns raw fixes of either layout into parallel arrays in which entry k belongs to the k-th valid
 * fix. The full pass splits the fixes into ranges, and each range counts the valid fixes ahead of
 * it to learn where its own entries start, so the ranges write side by side without overlapping.
 * Once the ranges are done, slopes are compared with height changes and may all be negated. The
 * two partial passes are plain loops; the ENU one reads ECEF positions and velocities already
 * stored for the same fixes.
 */
#include "gps/fix_series.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "gps/work_ranges.h"

namespace {

struct FixValues {
  double seconds;
  Vec3 position;  // m
  Vec3 velocity;  // m/s
  GpsFixQuality quality;
};

FixValues ValuesOf(const GpsFixRecord& fix) {
  return {fix.LoggerTimeMs() * 0.001,
          FixEcefPosition(fix),
          FixEcefVelocity(fix),
          {double(fix.NumSv()), fix.PAccCm() * 0.01, fix.SAccCms() * 0.01, double(fix.FTowNs())}};
}

FixValues ValuesOf(const GpsFixRecordDouble& fix) {
  return {fix.LoggerTimeMs() * 0.001,
          {fix.EcefCm(0) * 0.01, fix.EcefCm(1) * 0.01, fix.EcefCm(2) * 0.01},
          {fix.EcefVelocityCms(0) * 0.01, fix.EcefVelocityCms(1) * 0.01, fix.EcefVelocityCms(2) * 0.01},
          {double(fix.NumSv()), fix.PAccCm() * 0.01, fix.SAccCms() * 0.01, double(fix.FTowNs())}};
}

// Reads the ECEF position and velocity of entry k, which must be stored first. The position is
// only turned into the reference's axes; no origin is subtracted.
void RotateAndMeasure(const EnuRotation& rotation, size_t k, const FixSeriesOutput& out) {
  out.enuPositions[k] = rotation.EcefToEnu(out.ecefPositions[k]);
  const Vec3 v = rotation.EcefToEnu(out.ecefVelocities[k]);
  out.enuVelocities[k] = v;
  GpsFixDynamics& d = out.dynamics[k];
  d.horizontalSpeed = std::sqrt(v.x * v.x + v.y * v.y);
  d.speed3d = VectorNorm(out.ecefVelocities[k]);
  d.heading = HeadingFromVelocityAndSpeed(v.x, v.y, d.horizontalSpeed);
  // atan2 copes with no horizontal speed: straight up gives 90. A velocity of (3, 4, 5) has a
  // horizontal speed of 5 and a slope of 45.
  d.slope = std::atan2(v.z, d.horizontalSpeed) * kRadToDeg;
}

// Needs k of at least 1. A rise from 100 m to 102 m in one second with a slope of -3 disagrees; a
// zero height change or a zero slope counts as agreement.
bool Disagrees(const FixSeriesOutput& out, size_t k) {
  const double climb =
      (out.geodetic[k].height - out.geodetic[k - 1].height) / (out.seconds[k] - out.seconds[k - 1]);
  const double slope = out.dynamics[k].slope;
  return (climb > 0 && slope < 0) || (climb < 0 && slope > 0);
}

// Must apply the same test as the loop in Compute, as these counts fix where each range writes.
template <typename Fix>
size_t CountValid(const Fix* fixes, const WorkRange& range) {
  size_t valid = 0;
  for (size_t i = range.begin; i < range.end; ++i) valid += IsValidFixType(fixes[i].GpsFix());
  return valid;
}

void PutTime(const GpsFixRecord& fix, size_t k, const FixSeriesOutput& out) {
  if (out.timesUs) out.timesUs[k] = uint64_t{fix.LoggerTimeMs()} * 1000;
}
void PutTime(const GpsFixRecordDouble&, size_t, const FixSeriesOutput&) {}

template <typename Fix>
size_t Compute(const Fix* fixes, size_t count, double referenceLatitude, double referenceLongitude,
               const FixSeriesOutput& out, bool slopeCheck) {
  const EnuRotation rotation = InitEnuRotation(referenceLatitude, referenceLongitude);
  const RangeSplit split = SplitIntoRanges(count);
  const std::vector<WorkRange>& ranges = split.ranges;
  // Where a range's first valid fix goes: the valid fixes of the ranges before it, each range
  // counted by the first thread that asks for it rather than in a pass of its own, which
  // would start the threads twice.
  std::vector<size_t> counts(ranges.size(), 0), firsts(ranges.size(), 0);
  // 0 is not counted yet, 1 is being counted, 2 is ready. The exchange lets one thread count while
  // others wait, and the release and acquire pair makes the count visible to them.
  std::vector<std::atomic<int>> counted(ranges.size());
  auto countOf = [&](size_t r) {
    int idle = 0;
    if (counted[r].compare_exchange_strong(idle, 1)) {
      counts[r] = CountValid(fixes, ranges[r]);
      counted[r].store(2, std::memory_order_release);
    }
    while (counted[r].load(std::memory_order_acquire) != 2) std::this_thread::yield();
    return counts[r];
  };
  std::vector<size_t> disagreeing(ranges.size(), 0), ends(ranges.size(), 0);
  ForEachRange(split, [&](const WorkRange& range) {
    size_t first = 0;
    // A single range starts at 0 and needs no count. Otherwise counts of 5, 3 and 4 make the
    // ranges start at 0, 5 and 8.
    if (ranges.size() > 1) {
      countOf(range.index);
      for (size_t r = 0; r < range.index; ++r) first += countOf(r);
    }
    firsts[range.index] = first;
    size_t k = first;
    for (size_t i = range.begin; i < range.end && k < out.capacity; ++i) {
      if (!IsValidFixType(fixes[i].GpsFix())) continue;
      const FixValues values = ValuesOf(fixes[i]);
      out.seconds[k] = values.seconds;
      out.ecefPositions[k] = values.position;
      out.ecefVelocities[k] = values.velocity;
      out.geodetic[k] = EcefToGeodeticFast(values.position.x, values.position.y, values.position.z);
      RotateAndMeasure(rotation, k, out);
      out.qualities[k] = values.quality;
      PutTime(fixes[i], k, out);
      // A range's first fix is held against the previous range's last once both are written.
      if (slopeCheck && k >= 2 && k > first) disagreeing[range.index] += Disagrees(out, k);
      ++k;
    }
    ends[range.index] = k;
  });
  // A range that starts past the capacity ends where it started, so the total is capped: a start
  // of 12 with room for 10 gives 10.
  const size_t k = std::min(ends.back(), out.capacity);
  size_t against = 0;
  for (size_t r = 1; r < ranges.size(); ++r) {
    const size_t first = firsts[r];
    // Covers the pairs that straddle two ranges. A range with no valid fix is passed over, since
    // its start is the next range's first entry and would be counted twice. Entry 1 is left out
    // here as in the loop above, so the tally does not depend on the split.
    if (slopeCheck && first >= 2 && counts[r] > 0 && first < k) against += Disagrees(out, first);
  }
  for (const size_t d : disagreeing) against += d;
  // The vertical velocity sign is trusted only while most height changes agree with it.
  if (slopeCheck && k > 0 && against > k - against) {
    // It takes more than half: 6 of 10 against turns the signs, 5 of 10 does not. Only the slope
    // changes; the ENU velocities keep their vertical sign.
    for (size_t j = 0; j < k; ++j) out.dynamics[j].slope = -out.dynamics[j].slope;
  }
  return k;
}

}  // namespace

// The pointers reach into the series' vectors, so these must already have their final size and not
// be resized while the output is in use. The capacity is taken from fixTimesS alone.
FixSeriesOutput OutputOf(GpsFixSeries& s) {
  return {s.fixTimesS.data(),         s.ecefPositionsM.data(), s.ecefVelocitiesMps.data(),
          s.geodeticPositions.data(), s.enuPositionsM.data(),  s.enuVelocitiesMps.data(),
          s.fixQualities.data(),      s.fixDynamics.data(),    s.fixTimesS.size()};
}

size_t ComputeFixSeries(const GpsFixRecord* fixes, size_t count, double referenceLatitude,
                        double referenceLongitude, const FixSeriesOutput& out) {
  return Compute(fixes, count, referenceLatitude, referenceLongitude, out, true);
}

size_t ComputeFixSeriesDouble(const GpsFixRecordDouble* fixes, size_t count, double referenceLatitude,
                              double referenceLongitude, const FixSeriesOutput& out) {
  return Compute(fixes, count, referenceLatitude, referenceLongitude, out, false);
}

size_t ComputeEnuSeries(const GpsFixRecord* fixes, size_t count, double referenceLatitude,
                        double referenceLongitude, const FixSeriesOutput& out) {
  const EnuRotation rotation = InitEnuRotation(referenceLatitude, referenceLongitude);
  size_t k = 0;
  for (size_t i = 0; i < count && k < out.capacity; ++i) {
    if (IsInvalidFix(fixes[i])) continue;
    RotateAndMeasure(rotation, k, out);
    out.qualities[k] = ValuesOf(fixes[i]).quality;
    ++k;
  }
  return k;
}

size_t ComputeFixPositions(const GpsFixRecord* fixes, size_t count, const FixSeriesOutput& out) {
  size_t k = 0;
  for (size_t i = 0; i < count && k < out.capacity; ++i) {
    if (IsInvalidFix(fixes[i])) continue;
    const FixValues values = ValuesOf(fixes[i]);
    out.seconds[k] = values.seconds;
    out.ecefPositions[k] = values.position;
    out.geodetic[k] = EcefToGeodeticFast(values.position.x, values.position.y, values.position.z);
    ++k;
  }
  return k;
}

double HeadingFromVelocity(double east, double north) {
  return HeadingFromVelocityAndSpeed(east, north, std::sqrt(east * east + north * north));
}

double HeadingFromVelocityAndSpeed(double east, double north, double horizontalSpeed) {
  if (horizontalSpeed == 0) return 0;
  // Rounding can put the ratio a hair outside [-1, 1]; acos would answer NaN there.
  const double ratio = std::fmax(-1.0, std::fmin(1.0, north / horizontalSpeed));
  const double heading = std::acos(ratio) * kRadToDeg;
  // acos gives 0 to 180 and the sign of east picks the side: due west has a ratio of 0, so 90
  // turns into -90, while due south stays 180.
  return east < 0 ? -heading : heading;
}

double SlopeFromVector(const Vec3& enu) {
  return std::atan2(enu.z, HorizontalNorm(enu)) * kRadToDeg;
}

double SlopeFromVerticalAndSpeed(double up, double horizontalSpeed) {
  return std::atan2(up, horizontalSpeed) * kRadToDeg;
}

Vec3 FixEcefPosition(const GpsFixRecord& fix) {
  return {fix.EcefXCm() * 0.01, fix.EcefYCm() * 0.01, fix.EcefZCm() * 0.01};
}

Vec3 FixEcefVelocity(const GpsFixRecord& fix) {
  return {fix.EcefVxCms() * 0.01, fix.EcefVyCms() * 0.01, fix.EcefVzCms() * 0.01};
}

GpsFixRecord FindFixAtTime(const GpsFixRecord* fixes, size_t count, uint64_t timeUs) {
  if (!fixes || count == 0) return GpsFixRecord{};
  auto timeOf = [&](size_t i) { return uint64_t{fixes[i].LoggerTimeMs()} * 1000; };
  const size_t last = count - 1;
  // With a last time of 0 the times do not ascend to the end and cannot be halved. A backward scan
  // takes the latest nonzero time not after timeUs, or the first fix if there is none.
  if (timeOf(last) == 0) {
    for (size_t i = last; i-- > 0;) {
      if (timeOf(i) != 0 && timeOf(i) <= timeUs) return fixes[i];
    }
    return fixes[0];
  }
  if (timeUs >= timeOf(last)) return fixes[last];
  if (timeUs <= timeOf(0)) return fixes[0];
  // Keeps timeOf(low) <= timeUs < timeOf(high), given ascending times. For 250 ms among 100, 200,
  // 300 and 400 ms, low moves to 200, high to 300, and the fix at 200 is the answer.
  size_t low = 0, high = last;
  for (;;) {
    if (high - low <= 1) return timeOf(high) == timeUs ? fixes[high] : fixes[low];
    const size_t middle = low + (high - low) / 2;
    if (timeOf(middle) == timeUs) return fixes[middle];
    if (timeUs >= timeOf(middle)) {
      low = middle;
    } else {
      high = middle;
    }
  }
}
