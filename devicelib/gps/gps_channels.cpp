// The resampled GPS channels: every valid fix's values put on a fixed-period grid.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "gps/gps_channel_table.h"
#include "gps/gps_radius.h"
#include "gps/gps_samples.h"
#include "gps/work_ranges.h"
#include "os/worker_pool.h"
#include "units/unit_conversion.h"

namespace {

// Float entries in list order, then the two double entries.
enum Channel : size_t {
  kSpeed,
  kNsat,
  kLatAcc,
  kLonAcc,
  kSlope,
  kHeading,
  kGyro,
  kAltitude,
  kPosAccuracy,
  kSpdAccuracy,
  kRadius,
  kLatitude,
  kLongitude,
  kChannels
};

using FixValues = std::array<double, kChannels>;

// A grid point here is a few divisions, a fraction of a smoothed one.
constexpr size_t kPointsPerThread = 4 * kMinEntriesPerThread;

// Fix k's values, read where they are used rather than gathered into a copy of every fix.
FixValues ValuesAt(const GpsFixSeries& s, size_t k) {
  FixValues v;
  v[kSpeed] = s.fixDynamics[k].speed3d;
  v[kNsat] = s.fixQualities[k].numSv;
  v[kLatAcc] = s.fixAccelerations[k].lateral;
  v[kLonAcc] = s.fixAccelerations[k].inlineG;
  v[kSlope] = s.fixDynamics[k].slope;
  v[kHeading] = s.fixDynamics[k].heading;
  v[kGyro] = s.fixAccelerations[k].gyro;
  v[kAltitude] = s.geodeticPositions[k].height;
  v[kPosAccuracy] = s.fixQualities[k].pAccM;
  v[kSpdAccuracy] = s.fixQualities[k].sAccMps;
  v[kRadius] = 0;
  v[kLatitude] = s.geodeticPositions[k].latitude;
  v[kLongitude] = s.geodeticPositions[k].longitude;
  return v;
}

// One range's extremes of a channel, merged in range order into the entry's: what one walk
// comparing every value in turn finds, the first of equal extremes winning and NaN never.
template <typename T>
struct Extremes {
  T low = std::numeric_limits<T>::infinity();
  T high = -std::numeric_limits<T>::infinity();

  void Add(T value) {
    if (value > high) high = value;
    if (value < low) low = value;
  }
  void MergeInto(GpsChannelEntry<T>& entry) const {
    if (high > entry.observedMax) entry.observedMax = high;
    if (low < entry.observedMin) entry.observedMin = low;
  }
};

struct RangeExtremes {
  std::array<Extremes<float>, kGpsDeclaredFloatChannels> floats;
  std::array<Extremes<double>, kGpsDoubleChannelCount> doubles;
};

// The first fix at or after t; the walk along the grid goes on from there.
size_t FirstAtOrAfter(const std::vector<uint64_t>& times, size_t count, uint64_t t, bool ascending) {
  if (ascending)
    return static_cast<size_t>(std::lower_bound(times.begin(), times.begin() + count, t) - times.begin());
  size_t j = 0;
  while (j + 1 < count && times[j] < t) ++j;
  return j;
}

// How many grid points from start on have a fix at or after them: the walk stops at the first
// that has none.
size_t PointsWithFixes(const std::vector<uint64_t>& times, size_t count, uint64_t startUs, uint64_t periodUs,
                       bool ascending) {
  const uint64_t last =
      ascending ? times[count - 1] : *std::max_element(times.begin(), times.begin() + count);
  if (last < startUs) return 0;
  if (last <= std::numeric_limits<uint64_t>::max() - periodUs)
    return static_cast<size_t>((last - startUs) / periodUs) + 1;
  // Times this close to the end of the clock wrap the grid's; walk it as the serial pass would.
  size_t points = 0, later = FirstAtOrAfter(times, count, startUs, false);
  for (uint64_t t = startUs;; t += periodUs) {
    ++points;
    while (times[later] < t + periodUs) {
      if (later + 1 >= count) return points;
      ++later;
    }
  }
}

}  // namespace

void CGPSSamples::ComputeChannels(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                                  std::vector<GpsFloatChannel>& floats,
                                  std::vector<GpsDoubleChannel>& doubles, std::vector<uint64_t>& timesUs) {
  // The series, the smoothing and the grid share one start of the workers.
  const os::WorkerPoolUse workers;
  if (series_.fixTimesUs.empty()) ComputeDerivedSeries();
  const std::vector<uint64_t>& times = series_.fixTimesUs;
  if (times.empty()) return;
  DeclareGpsChannels(this, floats, doubles);
  // Lists that were not declared may be too short to hold every channel: leave them alone.
  if (floats.size() < kGpsDeclaredFloatChannels || doubles.size() < kGpsDoubleChannelCount) return;
  if (startUs == 0 && endUs == 0) {
    startUs = times.front();
    endUs = times.back();
  }
  // Callers pass a period above 0 and an end not before the start; any other request leaves the
  // lists as declared rather than dividing by 0 or walking backwards.
  if (periodUs == 0 || endUs < startUs) return;

  // Every series has one entry per valid fix; never read past the shortest.
  const size_t fixCount =
      std::min({times.size(), series_.fixTimesS.size(), series_.geodeticPositions.size(),
                series_.fixQualities.size(), series_.fixDynamics.size(), series_.fixAccelerations.size()});
  if (fixCount == 0) return;
  const uint64_t n = (endUs - startUs) / periodUs;
  const auto wanted = static_cast<uint32_t>(n);
  const size_t firstSample = floats[kSpeed].samples.size();
  timesUs.reserve(timesUs.size() + wanted + 1);
  for (size_t c = 0; c < kGpsDeclaredFloatChannels; ++c)
    floats[c].samples.reserve(floats[c].samples.size() + wanted + 1);
  for (auto& entry : doubles) entry.samples.reserve(entry.samples.size() + wanted + 1);

  const auto factor = static_cast<float>(AngularVelocityUnitFactor(u"deg/s", u"rad/s"));
  const bool ascending = IsAscending(times.data(), fixCount);
  const size_t points =
      std::min<uint64_t>(PointsWithFixes(times, fixCount, startUs, periodUs, ascending), n + 1);
  const size_t firstTime = timesUs.size();
  size_t firsts[kChannels];
  for (size_t c = 0; c < kGpsDeclaredFloatChannels; ++c) {
    firsts[c] = floats[c].samples.size();
    floats[c].samples.resize(firsts[c] + points);
  }
  firsts[kLatitude] = doubles[0].samples.size();
  firsts[kLongitude] = doubles[1].samples.size();
  doubles[0].samples.resize(firsts[kLatitude] + points);
  doubles[1].samples.resize(firsts[kLongitude] + points);
  timesUs.resize(firstTime + points);

  // Past the first range, a range finds its fixes by a binary search.
  const RangeSplit split =
      ascending ? SplitIntoRanges(points, kPointsPerThread) : RangeSplit{{{0, 0, points}}, 1};
  const std::vector<WorkRange>& ranges = split.ranges;
  std::vector<RangeExtremes> extremes(ranges.size());
  FixValues last{};
  ForEachRange(split, [&](const WorkRange& range) {
    uint64_t t = startUs + range.begin * periodUs;
    size_t later = FirstAtOrAfter(times, fixCount, t, ascending);
    size_t earlier = later > 0 ? later - 1 : 0;
    size_t loaded = fixCount;  // the fix pair x0, x1 hold
    FixValues x0{}, x1{}, stored{};
    RangeExtremes& seen = extremes[range.index];
    for (size_t g = range.begin; g < range.end; ++g) {
      timesUs[firstTime + g] = t;
      if (loaded != later) {
        x0 = ValuesAt(series_, earlier);
        x1 = ValuesAt(series_, later);
        loaded = later;
      }
      const uint64_t t0 = times[earlier], t1 = times[later];
      FixValues v = x0;
      if (t1 != t0) {
        // x0 + (t - t0) (x1 - x0) / (t1 - t0) for every linear channel, the heading among them.
        const double since = static_cast<double>(t) - static_cast<double>(t0);
        const double span = static_cast<double>(t1) - static_cast<double>(t0);
        for (size_t c = 0; c < kChannels; ++c) v[c] = x0[c] + since * (x1[c] - x0[c]) / span;
      }
      v[kNsat] = x0[kNsat];
      for (size_t c = 0; c < kGpsDeclaredFloatChannels; ++c) {
        if (c == kRadius) continue;
        auto value = static_cast<float>(v[c]);
        if (c == kPosAccuracy || c == kSpdAccuracy)
          value = std::clamp(value, floats[c].rangeLow, floats[c].rangeHigh);
        floats[c].samples[firsts[c] + g] = value;
        seen.floats[c].Add(value);
        stored[c] = value;
      }
      const float radius =
          ChannelRadius(static_cast<float>(stored[kSpeed]), static_cast<float>(stored[kGyro]), factor);
      floats[kRadius].samples[firsts[kRadius] + g] = radius;
      seen.floats[kRadius].Add(radius);
      stored[kRadius] = radius;
      doubles[0].samples[firsts[kLatitude] + g] = v[kLatitude];
      doubles[1].samples[firsts[kLongitude] + g] = v[kLongitude];
      seen.doubles[0].Add(v[kLatitude]);
      seen.doubles[1].Add(v[kLongitude]);
      stored[kLatitude] = v[kLatitude];
      stored[kLongitude] = v[kLongitude];

      t += periodUs;
      while (times[later] < t && later + 1 < fixCount) earlier = later++;
    }
    if (range.end == points) last = stored;
  });
  for (const RangeExtremes& seen : extremes) {
    for (size_t c = 0; c < kGpsDeclaredFloatChannels; ++c) seen.floats[c].MergeInto(floats[c]);
    for (size_t c = 0; c < kGpsDoubleChannelCount; ++c) seen.doubles[c].MergeInto(doubles[c]);
  }
  uint64_t t = startUs + points * periodUs;

  // Up to n samples in all, the last values repeated; the observed extremes stay as they are.
  while (floats[kSpeed].samples.size() - firstSample < wanted) {
    timesUs.push_back(t);
    for (size_t c = 0; c < kGpsDeclaredFloatChannels; ++c)
      floats[c].samples.push_back(static_cast<float>(last[c]));
    doubles[0].samples.push_back(last[kLatitude]);
    doubles[1].samples.push_back(last[kLongitude]);
    t += periodUs;
  }
}
