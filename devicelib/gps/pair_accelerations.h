#pragma once
// Turn rate and lateral and inline accelerations from consecutive east-north-up velocities.
#include <cstddef>
#include <vector>

#include "gps/geodesy.h"
#include "gps/gps_records.h"

// Degrees per second, positive for a turn to the right, from the earlier velocity a to the later
// b; out is left alone unless the speed product exceeds 1 and dt exceeds 0.001 s.
void TurnRate(const Vec3& a, const Vec3& b, double dt, double horizontalA, double horizontalB, double& out);
// Lateral (to the right) and inline acceleration in g into out; its gyro is not touched.
void PairAccelerations(const Vec3& a, const Vec3& b, double dt, double horizontalB, double speedB,
                       GpsFixAccelerations& out);
void TurnRateOf(const Vec3& a, const Vec3& b, double dt, double& out);
void PairAccelerationsOf(const Vec3& a, const Vec3& b, double dt, GpsFixAccelerations& out);

// Entry k from fixes k and k + 1; the last entry is not touched.
void ComputePairAccelerations(const double* timesS, const Vec3* velocities, const GpsFixDynamics* dynamics,
                              size_t n, GpsFixAccelerations* out);
// The same with the accelerations given rather than differenced.
void ComputePairAccelerationsGiven(const double* timesS, const Vec3* velocities, const Vec3* accelerations,
                                   const GpsFixDynamics* dynamics, size_t n, GpsFixAccelerations* out);
// Mean turn rate (deg/s), lateral and inline acceleration (g) over n velocity records.
GpsFixAccelerations MeanTurnAndAccelerations(const VelocityRecord* records, size_t n);
