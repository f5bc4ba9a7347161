// The resampled GPS channels: every valid fix's values put on a fixed-period grid.
#include <algorithm>
#include <array>
#include <cmath>

#include "gps/gps_channel_table.h"
#include "gps/gps_radius.h"
#include "gps/gps_samples.h"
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

double Interpolate(double x0, double x1, uint64_t t, uint64_t t0, uint64_t t1) {
  if (t1 == t0) return x0;
  return x0 + (static_cast<double>(t) - static_cast<double>(t0)) * (x1 - x0) /
                  (static_cast<double>(t1) - static_cast<double>(t0));
}

// Along the shorter arc, so that 179 to -179 passes through 180 and not through 0.
double InterpolateHeading(double x0, double x1, uint64_t t, uint64_t t0, uint64_t t1) {
  double step = x1 - x0;
  if (step > 180) step -= 360;
  if (step < -180) step += 360;
  double value = Interpolate(x0, x0 + step, t, t0, t1);
  if (value > 180) value -= 360;
  if (value < -180) value += 360;
  return value;
}

template <typename T>
void Store(GpsChannelEntry<T>& entry, T value) {
  entry.samples.push_back(value);
  if (value > entry.observedMax) entry.observedMax = value;
  if (value < entry.observedMin) entry.observedMin = value;
}

}  // namespace

void CGPSSamples::ComputeChannels(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                                  std::vector<GpsFloatChannel>& floats,
                                  std::vector<GpsDoubleChannel>& doubles, std::vector<uint64_t>& timesUs) {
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
  size_t earlier = 0, later = 0;
  bool valid = true;
  auto advance = [&] {
    if (later + 1 >= fixCount) return false;
    earlier = later++;
    return true;
  };
  while (valid && times[later] < startUs) valid = advance();

  FixValues last{};
  uint64_t t = startUs;
  size_t loaded = fixCount;  // the fix pair x0, x1 hold
  FixValues x0{}, x1{};
  while (valid) {
    timesUs.push_back(t);
    if (loaded != later) {
      x0 = ValuesAt(series_, earlier);
      x1 = ValuesAt(series_, later);
      loaded = later;
    }
    const uint64_t t0 = times[earlier], t1 = times[later];
    FixValues v = x0;
    if (t1 != t0) {
      // Interpolate's arithmetic, with what all channels share worked out once.
      const double since = static_cast<double>(t) - static_cast<double>(t0);
      const double span = static_cast<double>(t1) - static_cast<double>(t0);
      for (size_t c = 0; c < kChannels; ++c) v[c] = x0[c] + since * (x1[c] - x0[c]) / span;
    }
    v[kNsat] = x0[kNsat];
    v[kHeading] = InterpolateHeading(x0[kHeading], x1[kHeading], t, t0, t1);
    for (size_t c = 0; c < kGpsDeclaredFloatChannels; ++c) {
      if (c == kRadius) continue;
      auto value = static_cast<float>(v[c]);
      if (c == kPosAccuracy || c == kSpdAccuracy)
        value = std::clamp(value, floats[c].rangeLow, floats[c].rangeHigh);
      Store(floats[c], value);
      last[c] = value;
    }
    const float radius =
        ChannelRadius(static_cast<float>(last[kSpeed]), static_cast<float>(last[kGyro]), factor);
    Store(floats[kRadius], radius);
    last[kRadius] = radius;
    Store(doubles[0], v[kLatitude]);
    Store(doubles[1], v[kLongitude]);
    last[kLatitude] = v[kLatitude];
    last[kLongitude] = v[kLongitude];

    t += periodUs;
    while (valid && times[later] < t) valid = advance();
  }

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
