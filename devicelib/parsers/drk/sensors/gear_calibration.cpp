#include "parsers/drk/sensors/gear_calibration.h"

#include <cstdlib>
#include <cstring>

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

void GearsWithHold(const GearCalibration& points, const int16_t* raw, float* out, uint32_t count, float scale,
                   float offset) {
  size_t used = points.size();
  while (used > 0 && points[used - 1] == kEmptyPoint) --used;
  int32_t bandAbove = kFarAway;
  int32_t bandBelow = kFarAway;
  int32_t gear = 0;
  for (uint32_t s = 0; s < count; ++s) {
    const int32_t r = raw[s];
    size_t index = 0;
    int32_t distance = 0;
    if (r < 0) {
      gear = 0;
    } else if (Nearest(points, used, r, index, distance)) {
      const int32_t point = points[index];
      int32_t band = 0;
      if (r > point) {
        if (index + 1 < used) bandAbove = (static_cast<int32_t>(points[index + 1]) - point) / 4;
        band = bandAbove;
      } else {
        if (index > 0) bandBelow = (point - static_cast<int32_t>(points[index - 1])) / 4;
        band = bandBelow;
      }
      if (band <= 0 || distance <= band) gear = static_cast<int32_t>(index);
    }
    out[s] = static_cast<float>(gear) * scale + offset;
  }
}

}  // namespace drk_sensors
