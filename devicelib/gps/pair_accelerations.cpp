/*
 * Derives a signed turn rate and lateral and inline accelerations from pairs of consecutive
 * velocities. The turn comes from the angle between the two horizontal directions; the
 * accelerations come from projecting the velocity change, or a given acceleration, onto the later
 * velocity. The series functions store each result at the earlier index, so the last entry keeps
 * the caller's value. For slow pairs the turn rate output is left untouched while the
 * accelerations are written as 0, so the caller should initialise the output first. No state is
 * kept between calls.
 */
#include "gps/pair_accelerations.h"

#include <algorithm>
#include <cmath>

namespace {

// Signed turn angle in radians from a to b, given the product of their horizontal speeds.
double TurnAngle(const Vec3& a, const Vec3& b, double product) {
  // For parallel velocities rounding can lift the dot product just above the product of the
  // speeds, and acos of more than 1 would be NaN.
  const double c = std::min(product, a.x * b.x + a.y * b.y) / product;
  // From north (0, 20) to east (20, 0) the test compares 0 with 400 and the sign stays positive: a
  // turn to the right.
  const double sign = a.x * b.y > b.x * a.y ? -1.0 : 1.0;
  return sign * std::acos(c);
}

}  // namespace

void TurnRate(const Vec3& a, const Vec3& b, double dt, double horizontalA, double horizontalB, double& out) {
  const double p = horizontalA * horizontalB;
  // Near standstill the direction is mostly noise and the product may be zero, so out keeps its
  // old value. A turn of 0.04 rad in 0.1 s gives about 22.9 degrees per second.
  if (p > 1 && dt > 0.001) out = TurnAngle(a, b, p) / dt * kRadToDeg;
}

void PairAccelerations(const Vec3& a, const Vec3& b, double dt, double horizontalB, double speedB,
                       GpsFixAccelerations& out) {
  const double aE = (b.x - a.x) / dt, aN = (b.y - a.y) / dt, aU = (b.z - a.z) / dt;
  double inlineA = 0, lateral = 0;
  if (speedB > 2) {
    inlineA = (aE * b.x + aN * b.y + aU * b.z) / speedB;
    // Cross product with the later direction, positive to the right: heading north at 20 m/s with
    // 8 m/s^2 toward east gives 8, or about 0.82 g.
    lateral = (aE * b.y - aN * b.x) / horizontalB;
  }
  out.lateral = lateral / kStandardGravity;
  out.inlineG = inlineA / kStandardGravity;
}

void TurnRateOf(const Vec3& a, const Vec3& b, double dt, double& out) {
  TurnRate(a, b, dt, HorizontalNorm(a), HorizontalNorm(b), out);
}

void PairAccelerationsOf(const Vec3& a, const Vec3& b, double dt, GpsFixAccelerations& out) {
  PairAccelerations(a, b, dt, HorizontalNorm(b), VectorNorm(b), out);
}

void ComputePairAccelerations(const double* timesS, const Vec3* velocities, const GpsFixDynamics* dynamics,
                              size_t n, GpsFixAccelerations* out) {
  if (n < 2) return;
  for (size_t k = 0; k + 1 < n; ++k) {
    const double dt = timesS[k + 1] - timesS[k];
    TurnRate(velocities[k], velocities[k + 1], dt, dynamics[k].horizontalSpeed,
             dynamics[k + 1].horizontalSpeed, out[k].gyro);
    PairAccelerations(velocities[k], velocities[k + 1], dt, dynamics[k + 1].horizontalSpeed,
                      dynamics[k + 1].speed3d, out[k]);
  }
}

void ComputePairAccelerationsGiven(const double* timesS, const Vec3* velocities, const Vec3* accelerations,
                                   const GpsFixDynamics* dynamics, size_t n, GpsFixAccelerations* out) {
  if (n < 2) return;
  for (size_t k = 0; k + 1 < n; ++k) {
    const double dt = timesS[k + 1] - timesS[k];
    TurnRate(velocities[k], velocities[k + 1], dt, dynamics[k].horizontalSpeed,
             dynamics[k + 1].horizontalSpeed, out[k].gyro);
    const Vec3& v = velocities[k + 1];
    // The acceleration of entry k is projected onto the velocity of k + 1, the same later velocity
    // the differenced version uses.
    const Vec3& acc = accelerations[k];
    double inlineA = 0, lateral = 0;
    if (dynamics[k + 1].speed3d > 2) {
      inlineA = (acc.x * v.x + acc.y * v.y + acc.z * v.z) / dynamics[k + 1].speed3d;
      lateral = (acc.x * v.y - v.x * acc.y) / dynamics[k + 1].horizontalSpeed;
    }
    out[k].inlineG = inlineA / kStandardGravity;
    out[k].lateral = lateral / kStandardGravity;
  }
}

GpsFixAccelerations MeanTurnAndAccelerations(const VelocityRecord* records, size_t n) {
  GpsFixAccelerations out;
  if (n < 2) return out;
  for (size_t k = 0; k + 1 < n; ++k) {
    const Vec3 a{records[k].v[0], records[k].v[1], records[k].v[2]};
    const Vec3 b{records[k + 1].v[0], records[k + 1].v[1], records[k + 1].v[2]};
    const double sA = HorizontalNorm(a), sB = HorizontalNorm(b);
    const double c = a.x * b.x + a.y * b.y;
    // Converting before subtracting keeps a backward time step negative, where unsigned arithmetic
    // would wrap.
    const double dt =
        (static_cast<double>(records[k + 1].timeMs) - static_cast<double>(records[k].timeMs)) * 0.001;
    if (c >= sA * sB) continue;
    if (sA * sB > 1 && dt > 0.001) out.gyro += TurnAngle(a, b, sA * sB) / dt;
    const double speedB = VectorNorm(b);
    if (speedB > 2 && dt != 0) {
      const double aE = (b.x - a.x) / dt, aN = (b.y - a.y) / dt, aU = (b.z - a.z) / dt;
      out.inlineG += (aE * b.x + aN * b.y + aU * b.z) / speedB;
      out.lateral += (aE * b.y - aN * b.x) / sB;
    }
  }
  // Divides by all n - 1 pairs, including those that added nothing; the early return for n < 2
  // keeps this at 1 or more.
  const double pairs = static_cast<double>(n - 1);
  // The turn rates were summed in radians per second and are converted once here.
  out.gyro = out.gyro / pairs * kRadToDeg;
  out.lateral /= pairs * kStandardGravity;
  out.inlineG /= pairs * kStandardGravity;
  return out;
}
