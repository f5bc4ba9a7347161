#pragma once
// WGS-84 geodesy: ECEF <-> geodetic latitude, longitude and height, rotations between ECEF and
// local east-north-up axes, and a flat local metric frame. Angles are degrees at every interface.
#include <cstdint>

#include "gps/gps_records.h"

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kStandardGravity = 9.80665;

namespace wgs84 {
inline constexpr double a = 6378137;
inline constexpr double b = 6356752.314245179;
// The three float64 values of e^2 that the methods were tuned with.
inline constexpr double e2Fast = 0.0066943799901413165;
inline constexpr double e2Atan = 0.006694379990141316;
inline constexpr double e2DeltaZ = 0.00669437999014133;
inline constexpr double oneMinusE2 = 0.9933056200098587;
inline constexpr double aE2 = 42697.67270717997;
inline constexpr double aE2Atan = 42697.67270717996;
inline constexpr double bEp2 = 42841.31151331382;
inline constexpr double bEp2Atan = 42841.31151331357;
inline constexpr double aE2Squared = 1823091254.6094613;
inline constexpr double aE2OneMinusE2 = 42411.83826138342;
inline constexpr double aOneMinusE2 = 6335439.3272928195;
inline constexpr double fastStartFactor = 1.0026;
inline constexpr double cos67_5 = 0.3826834323650898;
}  // namespace wgs84

struct EcefCm {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};

// ECEF (m) to geodetic: Bowring's one-step method, the one the per-fix series use.
GeodeticPosition EcefToGeodeticFast(double x, double y, double z);
// Newton iteration on the cotangent of the latitude: exact to well below a millimetre.
GeodeticPosition EcefToGeodetic(double x, double y, double z);
GeodeticPosition EcefToGeodeticIterative(double x, double y, double z);
GeodeticPosition EcefToGeodeticBowring(double x, double y, double z);
GeodeticPosition EcefToGeodeticHeightIterative(double x, double y, double z);
GeodeticPosition FixToGeodetic(const EcefCm& position);

Vec3 GeodeticToEcef(double latitude, double longitude, double height);
Vec3 GeodeticToEcefTan(double latitude, double longitude, double height);
EcefCm GeodeticToEcefCm(const GeodeticPosition& position);
EcefCm GeodeticToEcefCmTruncated(double latitude, double longitude, double height);
EcefCm VectorToCm(const Vec3& v);
Vec3 EcefCmToVector(const EcefCm& v);

// sin and cos of the longitude, then of the latitude, of a point.
struct EnuRotation {
  double sinLon = 0;
  double cosLon = 1;
  double sinLat = 0;
  double cosLat = 1;

  Vec3 EcefToEnu(const Vec3& v) const;
  void EcefToEastNorth(const Vec3& v, double& east, double& north) const;
};
EnuRotation InitEnuRotation(double latitude, double longitude);
// The vector rotated into the point's east-north-up axes; nothing is translated.
Vec3 EcefToEnuVector(double latitude, double longitude, const Vec3& v);
void EcefToEastNorth(double latitude, double longitude, const Vec3& v, double& east, double& north);
Vec3 EnuToEcefVector(double latitude, double longitude, const Vec3& enu);
// ENU vector from q to p (both at height 0), in q's axes.
Vec3 EnuOffsetBetween(double latP, double lonP, double latQ, double lonQ);

struct VelocityRecord {
  double v[3] = {0, 0, 0};
  uint32_t timeMs = 0;
};
VelocityRecord EcefToEnuVelocityRecord(double latitude, double longitude, const VelocityRecord& ecef);

struct LocalMetricFrame {
  double latitude0 = 0;
  double longitude0 = 0;
  double metresPerDegreeLat = 0;
  double metresPerDegreeLon = 0;
  double degreesPerMetreLat = 0;
  double degreesPerMetreLon = 0;
};
void InitLocalMetricFrame(double latitude0, double longitude0, LocalMetricFrame* frame);
void LocalMetricOffset(double latitude, double longitude, double latitude0, double longitude0, double& east,
                       double& north);
void LocalMetricOffsetFrom(double latitude, double longitude, const LocalMetricFrame& frame, double& east,
                           double& north);
void LocalMetricInverse(double east, double north, double latitude0, double longitude0, double& latitude,
                        double& longitude);
void LocalMetricInverseFrom(double east, double north, const LocalMetricFrame& frame, double& latitude,
                            double& longitude);

double HorizontalNorm(const Vec3& v);
double VectorNorm(const Vec3& v);
