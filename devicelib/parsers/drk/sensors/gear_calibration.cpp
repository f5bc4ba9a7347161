#include "parsers/drk/sensors/gear_calibration.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace drk_sensors {
namespace {

constexpr int32_t kFarAway = 10000;
constexpr uint16_t kEmptyPoint = 9000;

// The nearest of the first `used` points (lower index on a tie); false when none lies within
// 9999.
bool Nearest(const GearCalibration& points, size_t used, int32_t raw, size_t& index, int32_t& distance) {
  bool found = false;
  for (size_t i = 0; i < used; ++i) {
    const int32_t d = std::abs(raw - static_cast<int32_t>(points[i]));
    if (d < kFarAway && (!found || d < distance)) {
      found = true;
      index = i;
      distance = d;
    }
  }
  return found;
}

}  // namespace

GearCalibration GearCalibrationOf(DrkSensorParameters params) {
  uint8_t bytes[20];
  std::memcpy(bytes, params.data(), sizeof bytes);
  GearCalibration points{};
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return points;
}

int32_t GearOf(const GearCalibration& points, int16_t raw) {
  if (raw == 0) return 0;
  if (raw > 4096) return 10;
  size_t index = 0;
  int32_t distance = 0;
  return Nearest(points, points.size(), raw, index, distance) ? static_cast<int32_t>(index) : 0;
}

namespace {

// What a raw value finds among the used points: its nearest point, on which side of it the value
// lies and, when that side has a neighbour, the band the neighbour gives.
struct SNearestPoint {
  int32_t index = -1;  // -1: no point within 9999
  int32_t distance = 0;
  bool above = false;
  bool hasNeighbour = false;
  int32_t band = 0;
};

SNearestPoint FindNearest(const GearCalibration& points, size_t used, int32_t r) {
  SNearestPoint n;
  size_t index = 0;
  if (!Nearest(points, used, r, index, n.distance)) return n;
  n.index = static_cast<int32_t>(index);
  const int32_t point = points[index];
  n.above = r > point;
  if (n.above && index + 1 < used) {
    n.hasNeighbour = true;
    n.band = (static_cast<int32_t>(points[index + 1]) - point) / 4;
  } else if (!n.above && index > 0) {
    n.hasNeighbour = true;
    n.band = (point - static_cast<int32_t>(points[index - 1])) / 4;
  }
  return n;
}

}  // namespace

void GearsWithHold(const GearCalibration& points, const int16_t* raw, float* out, uint32_t count, float scale,
                   float offset) {
  GearsWithHold(points, raw, out, count, scale, offset, count >= kGearTableFrom);
}

void GearsWithHold(const GearCalibration& points, const int16_t* raw, float* out, uint32_t count, float scale,
                   float offset, bool useTable) {
  size_t used = points.size();
  while (used > 0 && points[used - 1] == kEmptyPoint) --used;
  // Long measures look each non-negative raw value up instead of searching the points again.
  std::vector<SNearestPoint> table;
  if (useTable) {
    try {
      table.resize(32768);
      for (int32_t r = 0; r < 32768; ++r) table[static_cast<size_t>(r)] = FindNearest(points, used, r);
    } catch (const std::bad_alloc&) {
      table.clear();
    }
  }
  int32_t bandAbove = kFarAway;
  int32_t bandBelow = kFarAway;
  int32_t gear = 0;
  for (uint32_t s = 0; s < count; ++s) {
    const int32_t r = raw[s];
    if (r < 0) {
      gear = 0;
    } else {
      const SNearestPoint n = table.empty() ? FindNearest(points, used, r) : table[static_cast<size_t>(r)];
      if (n.index >= 0) {
        int32_t& sideBand = n.above ? bandAbove : bandBelow;
        if (n.hasNeighbour) sideBand = n.band;
        if (sideBand <= 0 || n.distance <= sideBand) gear = n.index;
      }
    }
    out[s] = static_cast<float>(gear) * scale + offset;
  }
}

}  // namespace drk_sensors
