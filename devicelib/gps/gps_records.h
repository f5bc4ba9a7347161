#pragma once
// The per-fix records that a GPS source derives, and the validity tests every GPS reader shares.
#include <cstdint>

#include "core/parser/gps_trace.h"

// A fix is usable when its fix type is 1 to 4.
inline bool IsValidFixType(uint8_t gpsFix) {
  return gpsFix >= 1 && gpsFix <= 4;
}
inline bool IsInvalidFix(const GpsFixRecord& fix) {
  return !IsValidFixType(fix.GpsFix());
}
// The same test on the 52-byte payload without the logger time.
inline bool IsInvalidNavSolPayload(const uint8_t* payload) {
  return !IsValidFixType(payload[10]);
}
// The wider rule the double-precision source counts its fixes by.
inline bool IsCountedDoubleFix(uint8_t gpsFix) {
  return gpsFix >= 3 && gpsFix <= 249;
}

struct GpsFixQuality {
  double numSv = 0;
  double pAccM = 0;
  double sAccMps = 0;
  double fTowNs = 0;
};

struct GpsFixDynamics {
  double heading = 0;          // degrees, -180 to 180, 0 = north, positive towards east
  double horizontalSpeed = 0;  // m/s
  double speed3d = 0;          // m/s
  double slope = 0;            // degrees
};

struct GpsFixAccelerations {
  double gyro = 0;     // degrees per second, positive for a turn to the right
  double lateral = 0;  // g, positive to the right
  double inlineG = 0;  // g, positive when speeding up
};

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

struct GeodeticPosition {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double height = 0;     // m above the ellipsoid
};

// One record per valid fix, as GetDerivedSamples hands them out (88 bytes, little-endian).
#pragma pack(push, 1)
struct GpsDerivedSample {
  uint64_t loggerTimeUs = 0;
  uint64_t gpsTimeMs = 0;
  double latitude = 0;
  double longitude = 0;
  float altitude = 0;
  float speed = 0;
  float heading = 0;
  float headingAgain = 0;
  float lateral = 0;
  float inlineG = 0;
  float gyro = 0;
  float slope = 0;
  float radius = 0;
  float posAccuracyCm = 0;
  float posAccuracyCmAgain = 0;
  float speedAccuracy = 0;
  uint32_t unused = 0;
  uint8_t numSv = 0;
  uint8_t padding[3] = {0, 0, 0};
};
#pragma pack(pop)
static_assert(sizeof(GpsDerivedSample) == 88);
