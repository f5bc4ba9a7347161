// gear, slip and bike_angle: the functions that learn over passes or correct a lean angle.
#include <algorithm>
#include <cmath>
#include <limits>

#include "parsers/drk/math/interpreter.h"

namespace {
constexpr float kDegreesToRadians = 6.28f / 360.0f;  // the loggers' own constant, not 2 pi
constexpr float kGravity = 9.80665f;

// Gears told apart: highest - lowest, at most 9 (any negative spread means none). In 64 bits:
// both come from the formula and may lie 4e9 apart.
int32_t GearSpread(int32_t lowest, int32_t highest) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{highest} - lowest, -1, 9));
}

int32_t TruncateGear(float v) {
  if (!(v > -2.0e9f && v < 2.0e9f)) return 0;
  return static_cast<int32_t>(v);
}
}  // namespace

float CInterpreter::Slip(size_t site, float rpm, float speed, uint32_t sampleIndex) {
  float& mean = slipMean_[site];
  if (pass_ == 0) {
    const float ratio = rpm > 100.0f && speed > 0.1f ? rpm / speed : 0.0f;
    const auto n = static_cast<float>(sampleIndex);
    mean = (n * mean + ratio) / (n + 1.0f);
    return ratio;
  }
  return speed > 0.1f && mean > 0.0f ? (rpm / speed) / mean : 0.0f;
}

float CInterpreter::Gear(size_t site, float rpm, float speed, float minGear, float maxGear) {
  GearState& g = gear_[site];
  const float ratio = rpm > 1500.0f && speed > 7.0f ? speed / rpm : 0.0f;
  if (pass_ == 0) {
    g.lowestRatio = std::min(g.lowestRatio, ratio);
    g.highestRatio = std::max(g.highestRatio, ratio);
    g.lowestGear = TruncateGear(minGear);
    g.highestGear = TruncateGear(maxGear);
    return ratio;
  }
  if (pass_ == 1) {
    // Computed in float and range-checked before the cast: ratios outside the range of pass 0
    // (and a range of width 0) land outside the histogram and are not counted.
    const float bin = (ratio - g.lowestRatio) / (g.highestRatio - g.lowestRatio) * 50.0f;
    if (bin >= 0.0f && bin < 50.0f) ++g.histogram[static_cast<size_t>(bin)];
    return ratio;
  }
  const int32_t spread = GearSpread(g.lowestGear, g.highestGear);
  int32_t i = 0;
  while (i < spread && ratio >= (g.centres[i] + g.centres[i + 1]) / 2.0f) ++i;
  return static_cast<float>(g.lowestGear + i);
}

void CInterpreter::ComputeGearRatios() {
  for (GearState& g : gear_) {
    auto& h = g.histogram;
    h[0] = 0;
    for (size_t k = 1; k < kHistogramBins; ++k)
      if (h[k] >= h[k - 1]) h[k - 1] = 0;
    for (size_t k = kHistogramBins - 1; k >= 1; --k)
      if (h[k] <= h[k - 1]) h[k] = 0;
    const int32_t spread = GearSpread(g.lowestGear, g.highestGear);
    std::array<uint32_t, kGearCentres> peaks{};
    uint32_t bound = std::numeric_limits<uint32_t>::max();
    for (int32_t j = 0; j < static_cast<int32_t>(kGearCentres); ++j) {
      if (j > spread) continue;
      size_t best = 0;
      for (size_t k = 0; k < kHistogramBins; ++k)
        if (h[k] > h[best] && h[k] < bound) best = k;
      peaks[j] = static_cast<uint32_t>(best);
      ++h[best];
      bound = h[best];
    }
    if (spread >= 0) {
      const auto n = static_cast<size_t>(spread) + 1;
      for (size_t k = 0; k + 1 < n;) {
        if (peaks[k] > peaks[k + 1]) {
          std::swap(peaks[k], peaks[k + 1]);
          k = 0;
        } else {
          ++k;
        }
      }
    }
    for (size_t j = 0; j < kGearCentres; ++j)
      g.centres[j] =
          g.lowestRatio + (g.highestRatio - g.lowestRatio) * (static_cast<float>(peaks[j]) + 0.5f) / 50.0f;
  }
}

float CInterpreter::LateralG(float speed, float gyro) const {
  return gyro * kDegreesToRadians * (speed / speedFactor_) / kGravity;
}

float CInterpreter::BikeAngle(float speed, float gyro) const {
  const float a = LateralG(speed, gyro);
  const float d = std::atan(a) * 360.0f / 6.28f;
  const double x = std::fabs(static_cast<double>(d));
  const double p = 2.339e-7 * std::pow(x, 5) - 5.105e-5 * std::pow(x, 4) + 0.003449 * std::pow(x, 3) -
                   0.06548 * x * x + 0.6076 * x;
  const double signedP = d > 0 ? p : -p;
  return static_cast<float>(std::clamp(signedP, -70.0, 70.0));
}
