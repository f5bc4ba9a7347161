#pragma once
// The per-fix computation behind a source's series: time, ECEF, geodetic, ENU, speeds, heading,
// slope and quality of every valid fix, plus the small helpers around it.
#include <cstddef>
#include <cstdint>

#include "gps/gps_samples.h"

// Output arrays of one pass, each sized to the number of valid fixes.
struct FixSeriesOutput {
  double* seconds;
  Vec3* ecefPositions;
  Vec3* ecefVelocities;
  GeodeticPosition* geodetic;
  Vec3* enuPositions;
  Vec3* enuVelocities;
  GpsFixQuality* qualities;
  GpsFixDynamics* dynamics;
  size_t capacity;              // entries past it are never written
  uint64_t* timesUs = nullptr;  // logger times of 56-byte fixes, when given
};
FixSeriesOutput OutputOf(GpsFixSeries& series);

// Over the fixes of type 1 to 4; slopes whose sign most fixes' height changes contradict are
// negated. Answers the number of entries written.
size_t ComputeFixSeries(const GpsFixRecord* fixes, size_t count, double referenceLatitude,
                        double referenceLongitude, const FixSeriesOutput& out);
size_t ComputeFixSeriesDouble(const GpsFixRecordDouble* fixes, size_t count, double referenceLatitude,
                              double referenceLongitude, const FixSeriesOutput& out);
// For valid fixes whose ECEF arrays are filled: the rotation, dynamics and quality, no slope check.
size_t ComputeEnuSeries(const GpsFixRecord* fixes, size_t count, double referenceLatitude,
                        double referenceLongitude, const FixSeriesOutput& out);
// For valid fixes: seconds, ECEF metres and their geodetic position.
size_t ComputeFixPositions(const GpsFixRecord* fixes, size_t count, const FixSeriesOutput& out);

// Heading in degrees, 0 = north, positive towards east; 0 when standing still.
double HeadingFromVelocity(double east, double north);
double HeadingFromVelocityAndSpeed(double east, double north, double horizontalSpeed);
double SlopeFromVector(const Vec3& enu);
double SlopeFromVerticalAndSpeed(double up, double horizontalSpeed);
Vec3 FixEcefPosition(const GpsFixRecord& fix);
Vec3 FixEcefVelocity(const GpsFixRecord& fix);

// The latest fix at or before the time; all zero for no fixes.
GpsFixRecord FindFixAtTime(const GpsFixRecord* fixes, size_t count, uint64_t timeUs);
