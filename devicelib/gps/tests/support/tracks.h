#pragma once
// Synthetic drives: fixes at a fixed interval along a straight line or round a circle, each fix
// on time for its caller.
#include <cmath>
#include <cstdint>
#include <vector>

#include "gps/nav_sol_samples.h"
#include "gps/tests/support/fix_builder.h"

inline constexpr int16_t kTrackWeek = 2300;
inline constexpr uint32_t kTrackTow = 302400000;

// Straight at speed (m/s) towards heading (degrees from north), climbing at upMps.
inline std::vector<GpsFixRecord> StraightRun(size_t count, uint32_t intervalMs, double speed, double heading,
                                             double upMps = 0, uint32_t firstMs = 1000) {
  std::vector<GpsFixRecord> fixes;
  const double h = heading * kDegToRad;
  const Vec3 v{speed * std::sin(h), speed * std::cos(h), upMps};
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) * intervalMs * 0.001;
    fixes.push_back(FixBuilder()
                        .Logger(firstMs + static_cast<uint32_t>(i) * intervalMs)
                        .Tow(kTrackTow + static_cast<uint32_t>(i) * intervalMs)
                        .Week(kTrackWeek)
                        .Local(kTrackOrigin, {v.x * t, v.y * t, v.z * t}, v));
  }
  return fixes;
}

// Clockwise (a right-hand turn) round a circle of the radius at the speed, starting northwards.
inline std::vector<GpsFixRecord> Circle(size_t count, uint32_t intervalMs, double radius, double speed,
                                        uint32_t firstMs = 1000) {
  std::vector<GpsFixRecord> fixes;
  const double omega = speed / radius;
  for (size_t i = 0; i < count; ++i) {
    const double a = omega * static_cast<double>(i) * intervalMs * 0.001;
    fixes.push_back(FixBuilder()
                        .Logger(firstMs + static_cast<uint32_t>(i) * intervalMs)
                        .Tow(kTrackTow + static_cast<uint32_t>(i) * intervalMs)
                        .Week(kTrackWeek)
                        .Local(kTrackOrigin, {-radius * std::cos(a), radius * std::sin(a), 0},
                               {speed * std::sin(a), speed * std::cos(a), 0}));
  }
  return fixes;
}

// Weaving along a line with the speed swinging; every seventh interval 30 % long, every
// eleventh 20 % short; a climbSign of -1 gives vertical velocities against the heights.
inline std::vector<GpsFixRecord> Weave(size_t count, uint32_t intervalMs, double climbSign = 1) {
  std::vector<GpsFixRecord> fixes;
  uint32_t ms = 1000;
  for (size_t i = 0; i < count; ++i) {
    const double t = (ms - 1000) * 0.001;
    const double speed = 25 + 10 * std::sin(t / 9);
    const Vec3 offset{30 * std::sin(t / 3), speed * t, 2 * std::sin(t / 20)};
    const Vec3 velocity{10 * std::cos(t / 3), speed, climbSign * 0.1 * std::cos(t / 20)};
    fixes.push_back(
        FixBuilder().Logger(ms).Tow(kTrackTow + ms).Week(kTrackWeek).Local(kTrackOrigin, offset, velocity));
    ms += i % 7 == 6 ? intervalMs * 13 / 10 : i % 11 == 10 ? intervalMs * 8 / 10 : intervalMs;
  }
  return fixes;
}

// A source fed with the fixes, each on time.
inline void Feed(CGPSSamples& source, const std::vector<GpsFixRecord>& fixes) {
  for (const auto& fix : fixes) source.AddFix(uint64_t{fix.LoggerTimeMs()} * 1000, fix);
}
