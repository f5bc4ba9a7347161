#pragma once
// Builds 56-byte fix records field by field at their offsets, and places fixes by latitude,
// longitude and an east-north-up velocity.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/parser/gps_trace.h"
#include "gps/geodesy.h"

// A track near Monza unless a test says otherwise.
inline constexpr GeodeticPosition kTrackOrigin{45.62, 9.28, 180};

inline Vec3 FixEcefVelocityOf(const GpsFixRecord& fix) {
  return {fix.EcefVxCms() * 0.01, fix.EcefVyCms() * 0.01, fix.EcefVzCms() * 0.01};
}

class FixBuilder {
 public:
  // A 3-D fix with 9 satellites and 1.5 m position accuracy unless told otherwise.
  explicit FixBuilder(const GpsFixRecord& from) : fix_(from) {}
  FixBuilder() {
    Type(3);
    PAcc(150);
    SAcc(50);
    Satellites(9);
  }

  FixBuilder& Logger(uint32_t ms) { return Put(0, ms); }
  FixBuilder& Tow(uint32_t ms) { return Put(4, ms); }
  FixBuilder& FTow(int32_t ns) { return Put(8, ns); }
  FixBuilder& Week(int16_t week) { return Put(12, week); }
  FixBuilder& Type(uint8_t gpsFix) { return Put(14, gpsFix); }
  FixBuilder& Flags(uint8_t flags) { return Put(15, flags); }
  FixBuilder& Ecef(int32_t x, int32_t y, int32_t z) { return Put(16, x).Put(20, y).Put(24, z); }
  FixBuilder& PAcc(uint32_t cm) { return Put(28, cm); }
  FixBuilder& Velocity(int32_t vx, int32_t vy, int32_t vz) { return Put(32, vx).Put(36, vy).Put(40, vz); }
  FixBuilder& SAcc(uint32_t cms) { return Put(44, cms); }
  FixBuilder& PDop(uint16_t dop) { return Put(48, dop); }
  FixBuilder& Satellites(uint8_t numSv) { return Put(51, numSv); }

  // Position at a geodetic point, rounded to whole centimetres.
  FixBuilder& At(double latitude, double longitude, double height) {
    const Vec3 m = GeodeticToEcef(latitude, longitude, height);
    return Ecef(Cm(m.x), Cm(m.y), Cm(m.z));
  }
  // Velocity given in the east-north-up axes of a point.
  FixBuilder& MovingEnu(double latitude, double longitude, double east, double north, double up) {
    const Vec3 v = EnuToEcefVector(latitude, longitude, {east, north, up});
    return Velocity(Cm(v.x), Cm(v.y), Cm(v.z));
  }

  // Position and velocity given in the east-north-up frame of an origin.
  FixBuilder& Local(const GeodeticPosition& origin, const Vec3& offset, const Vec3& velocity) {
    const Vec3 o = GeodeticToEcef(origin.latitude, origin.longitude, origin.height);
    const Vec3 d = EnuToEcefVector(origin.latitude, origin.longitude, offset);
    const Vec3 v = EnuToEcefVector(origin.latitude, origin.longitude, velocity);
    return Ecef(Cm(o.x + d.x), Cm(o.y + d.y), Cm(o.z + d.z)).Velocity(Cm(v.x), Cm(v.y), Cm(v.z));
  }

  GpsFixRecord Build() const { return fix_; }
  operator GpsFixRecord() const { return fix_; }

 private:
  static int32_t Cm(double metres) { return static_cast<int32_t>(std::lround(metres * 100)); }
  template <typename T>
  FixBuilder& Put(size_t offset, T value) {
    std::memcpy(fix_.bytes + offset, &value, sizeof value);
    return *this;
  }

  GpsFixRecord fix_{};
};
