/*
 * Converts positions between ECEF metres and WGS84 latitude, longitude and height, turns vectors
 * between ECEF and local east-north-up axes, and maps small areas to metres with a fixed scale per
 * degree. Several routes lead from ECEF to geodetic: closed forms, a Newton search and fixed-point
 * loops. No state is kept between calls; an EnuRotation or LocalMetricFrame holds the values
 * derived from a reference point so that many points can reuse them.
 */
#include "gps/geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace wgs84;

namespace {

// A point on the polar axis (or within a hair of it) has no longitude: 0 is given.
GeodeticPosition OnThePolarAxis(double z) {
  // A z of 0, the earth's centre, comes out as the south pole at height -b.
  GeodeticPosition out;
  out.latitude = z > 0 ? 90 : -90;
  out.height = std::fabs(z) - b;
  return out;
}

}  // namespace

GeodeticPosition EcefToGeodeticFast(double x, double y, double z) {
  GeodeticPosition out;
  bool polar = false;
  double lonRad = 0;
  if (x != 0) {
    lonRad = std::atan2(y, x);
  } else if (y != 0) {
    lonRad = (y > 0 ? 90.0 : -90.0) * kDegToRad;
  } else {
    polar = true;
    // At the centre s0 below would be 0 and the divisions 0/0, so the answer is given here.
    if (z == 0) {
      out.latitude = 90;
      return out;
    }
    out.latitude = z > 0 ? 90 : -90;
  }
  out.longitude = lonRad * kRadToDeg;
  const double w = std::sqrt(x * x + y * y);
  // One step of Bowring's method without trigonometric calls: t0 / s0 and w / s0 are the sine and
  // cosine of the starting angle, t1 / s1 and sigma / s1 those of the latitude.
  const double t0 = fastStartFactor * z;
  const double s0 = std::sqrt(t0 * t0 + w * w);
  const double sinB0 = t0 / s0;
  const double cosB0 = w / s0;
  const double t1 = z + bEp2 * sinB0 * sinB0 * sinB0;
  const double sigma = w - aE2 * cosB0 * cosB0 * cosB0;
  const double s1 = std::sqrt(t1 * t1 + sigma * sigma);
  const double sinPhi = t1 / s1;
  const double cosPhi = sigma / s1;
  const double n = a / std::sqrt(1 - e2Fast * sinPhi * sinPhi);
  // w / cosPhi loses digits as cosPhi nears 0, so close to the poles the height comes from z
  // instead. On the equator with w = 6378237, cosPhi is 1 and n is 6378137, giving 100 m.
  if (cosPhi >= cos67_5) {
    out.height = w / cosPhi - n;
  } else if (cosPhi <= -cos67_5) {
    out.height = w / -cosPhi - n;
  } else {
    out.height = z / sinPhi - n * oneMinusE2;
  }
  if (!polar) out.latitude = std::atan(sinPhi / cosPhi) * kRadToDeg;
  return out;
}

GeodeticPosition EcefToGeodetic(double x, double y, double z) {
  const double w = std::sqrt(x * x + y * y);
  double sinPhi = 0, cosPhi = 1, phi = 0;
  if (z != 0) {
    const double zAbs = std::fabs(z);
    // t is the cotangent of the latitude, found by Newton's method for the northern half; the sign
    // of z is put back afterwards. On the axis t starts at 0, u is 0 at once, and atan(1 / t)
    // gives 90 degrees.
    double t = w / zAbs;
    double best = std::numeric_limits<double>::max();
    for (;;) {
      const double q = t * t + oneMinusE2;
      const double u = w - t * zAbs - t * aE2 / std::sqrt(q);
      if (u == 0) break;
      double next = t - u / (-zAbs - aE2OneMinusE2 / (q * std::sqrt(q)));
      if (next < 0) next = 0;
      // Goes on only while the residual shrinks, so no tolerance is needed and the loop ends once
      // rounding stops the progress. NaN fails the comparison and ends it too.
      if (std::fabs(best) > std::fabs(u)) {
        best = u;
        t = next;
      } else {
        break;
      }
    }
    const double r = std::sqrt(t * t + 1);
    sinPhi = 1 / r;
    cosPhi = t / r;
    phi = std::atan(1 / t);
    if (z < 0) {
      sinPhi = -sinPhi;
      phi = -phi;
    }
  } else if (w < aE2) {
    // In the equatorial plane this near the centre, the closest surface point lies off the
    // equator. q is the squared cotangent of its latitude, which serves the height alone; the
    // reported latitude is 0.
    const double q = w * w * oneMinusE2 / (aE2Squared - w * w);
    cosPhi = std::sqrt(q / (q + 1));
    sinPhi = std::sqrt(1 / (q + 1));
    phi = 0;
  }
  GeodeticPosition out;
  out.latitude = phi * kRadToDeg;
  out.longitude = std::atan2(y, x) * kRadToDeg;
  // This form has no division by cosPhi or sinPhi, so it holds at the equator and the poles alike.
  out.height = cosPhi * w + sinPhi * z - a * std::sqrt(1 - e2Fast * sinPhi * sinPhi);
  return out;
}

GeodeticPosition EcefToGeodeticIterative(double x, double y, double z) {
  const double w2 = x * x + y * y;
  // The limit is in squared metres, so it means 1e-5 m from the axis.
  if (w2 < 1e-10) return OnThePolarAxis(z);
  GeodeticPosition out;
  // dz is how far past the equatorial plane the surface normal meets the axis. Adding it to z
  // makes r the distance along that normal, hence r - n as the height. The passes refine dz until
  // it moves by no more than 1e-10 m.
  double dz = e2DeltaZ * z;
  double zp = 0, r = 0, n = 0;
  for (int pass = 0; pass < 50; ++pass) {
    zp = z + dz;
    r = std::sqrt(zp * zp + w2);
    if (std::fabs(r) < 1e-10) return {};
    const double s = zp / r;
    const double denominator = 1 - e2DeltaZ * s * s;
    if (denominator < 1e-10) return {};
    n = a / std::sqrt(denominator);
    const double next = n * e2DeltaZ * s;
    const bool settled = std::fabs(next - dz) <= 1e-10;
    dz = next;
    if (settled) break;
  }
  out.height = r - n;
  out.latitude = std::atan2(zp, std::sqrt(w2)) * kRadToDeg;
  out.longitude = std::atan2(y, x) * kRadToDeg;
  return out;
}

GeodeticPosition EcefToGeodeticBowring(double x, double y, double z) {
  const double w = std::sqrt(x * x + y * y);
  if (w < 1e-10) return OnThePolarAxis(z);
  GeodeticPosition out;
  const double theta = std::atan2(z * a, w * b);
  const double s = std::sin(theta), c = std::cos(theta);
  const double phi = std::atan2(z + bEp2Atan * s * s * s, w - aE2Atan * c * c * c);
  const double sinPhi = std::sin(phi);
  out.latitude = phi * kRadToDeg;
  out.longitude = std::atan2(y, x) * kRadToDeg;
  out.height = w / std::cos(phi) - a / std::sqrt(1 - e2Atan * sinPhi * sinPhi);
  return out;
}

GeodeticPosition EcefToGeodeticHeightIterative(double x, double y, double z) {
  const double w = std::sqrt(x * x + y * y);
  if (w < 1e-10) return OnThePolarAxis(z);
  GeodeticPosition out;
  // Starts from the latitude of a point at height 0. The added 2e-10 exceeds the tolerance of
  // 1e-10, so such a point needs a second pass to settle.
  double phi = std::atan2(z, w * oneMinusE2) + 2e-10;
  double h = 0;
  for (int pass = 0; pass < 51; ++pass) {
    const double sinPhi = std::sin(phi);
    const double n = a / std::sqrt(1 - e2Atan * sinPhi * sinPhi);
    h = w / std::cos(phi) - n;
    const double next = std::atan2(z, (1 - e2Atan * n / (h + n)) * w);
    const bool settled = std::fabs(next - phi) <= 1e-10;
    phi = next;
    if (settled) break;
  }
  out.latitude = phi * kRadToDeg;
  out.longitude = std::atan2(y, x) * kRadToDeg;
  out.height = h;
  return out;
}

GeodeticPosition FixToGeodetic(const EcefCm& position) {
  return EcefToGeodeticFast(position.x * 0.01, position.y * 0.01, position.z * 0.01);
}

namespace {

// The poles exactly, or the latitude and longitude limited to their ranges; false at a pole.
bool LimitGeodetic(double& latitude, double& longitude, double height, Vec3& pole) {
  // Exact poles skip the trigonometry, where the rounded cosine of 90 degrees would leave x
  // slightly off 0.
  if (latitude == -90) {
    pole = {0, 0, -(height + b)};
    return false;
  }
  if (latitude == 90) {
    pole = {0, 0, height + b};
    return false;
  }
  latitude = std::clamp(latitude, -90.0, 90.0);
  // Limited, not wrapped: 190 becomes 180, not -170.
  longitude = std::clamp(longitude, -180.0, 180.0);
  return true;
}

}  // namespace

Vec3 GeodeticToEcef(double latitude, double longitude, double height) {
  Vec3 out;
  if (!LimitGeodetic(latitude, longitude, height, out)) return out;
  const double phi = latitude * kDegToRad, lambda = longitude * kDegToRad;
  const double sinPhi = std::sin(phi);
  const double n = a / std::sqrt(1 - e2Atan * sinPhi * sinPhi);
  out.x = (n + height) * std::cos(phi) * std::cos(lambda);
  out.y = (n + height) * std::cos(phi) * std::sin(lambda);
  out.z = (n * oneMinusE2 + height) * sinPhi;
  return out;
}

Vec3 GeodeticToEcefTan(double latitude, double longitude, double height) {
  Vec3 out;
  if (!LimitGeodetic(latitude, longitude, height, out)) return out;
  const double phi = latitude * kDegToRad, lambda = longitude * kDegToRad;
  const double tanPhi = std::tan(phi), sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  // a / g equals the n * cos(phi) of GeodeticToEcef, written with the tangent.
  const double g = std::sqrt(1 + oneMinusE2 * tanPhi * tanPhi);
  out.x = std::cos(lambda) * a / g + cosPhi * height * std::cos(lambda);
  out.y = std::sin(lambda) * a / g + cosPhi * height * std::sin(lambda);
  out.z = sinPhi * aOneMinusE2 / std::sqrt(1 - e2DeltaZ * sinPhi * sinPhi) + sinPhi * height;
  return out;
}

namespace {

int32_t ToInt32(double v) {
  // Written as a negation so that NaN also gives 0. In centimetres the limit is about 21475 km
  // from the centre along an axis; a coordinate beyond it becomes 0.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

EcefCm GeodeticToEcefCm(const GeodeticPosition& position) {
  const Vec3 m = GeodeticToEcef(position.latitude, position.longitude, position.height);
  return {ToInt32(m.x * 100 + 0.5), ToInt32(m.y * 100 + 0.5), ToInt32(m.z * 100 + 0.5)};
}

EcefCm GeodeticToEcefCmTruncated(double latitude, double longitude, double height) {
  const Vec3 m = GeodeticToEcef(latitude, longitude, height);
  return {ToInt32(m.x * 100), ToInt32(m.y * 100), ToInt32(m.z * 100)};
}

EcefCm VectorToCm(const Vec3& v) {
  auto round = [](double c) {
    // Half a centimetre is added away from zero before truncation, so -0.127 m gives -13.2 and
    // then -13, mirroring 13 for 0.127 m.
    return ToInt32(c >= 0 ? std::trunc(c * 100 + 0.5) : std::trunc(c * 100 - 0.5));
  };
  return {round(v.x), round(v.y), round(v.z)};
}

Vec3 EcefCmToVector(const EcefCm& v) {
  return {v.x * 0.01, v.y * 0.01, v.z * 0.01};
}

EnuRotation InitEnuRotation(double latitude, double longitude) {
  const double phi = latitude * kDegToRad, lambda = longitude * kDegToRad;
  return {std::sin(lambda), std::cos(lambda), std::sin(phi), std::cos(phi)};
}

Vec3 EnuRotation::EcefToEnu(const Vec3& v) const {
  // A pure rotation: lengths are kept and no origin is subtracted. At latitude and longitude 0,
  // ECEF (1, 0, 0) is straight up and (0, 0, 1) is north.
  return {-sinLon * v.x + cosLon * v.y, -sinLat * cosLon * v.x - sinLat * sinLon * v.y + cosLat * v.z,
          cosLat * cosLon * v.x + cosLat * sinLon * v.y + sinLat * v.z};
}

void EnuRotation::EcefToEastNorth(const Vec3& v, double& east, double& north) const {
  const Vec3 enu = EcefToEnu(v);
  east = enu.x;
  north = enu.y;
}

Vec3 EcefToEnuVector(double latitude, double longitude, const Vec3& v) {
  return InitEnuRotation(latitude, longitude).EcefToEnu(v);
}

void EcefToEastNorth(double latitude, double longitude, const Vec3& v, double& east, double& north) {
  InitEnuRotation(latitude, longitude).EcefToEastNorth(v, east, north);
}

Vec3 EnuToEcefVector(double latitude, double longitude, const Vec3& enu) {
  const EnuRotation r = InitEnuRotation(latitude, longitude);
  const double e = enu.x, n = enu.y, u = enu.z;
  // The transpose of the matrix in EcefToEnu, which undoes that rotation when given the same
  // latitude and longitude.
  return {-r.sinLon * e - r.sinLat * r.cosLon * n + r.cosLat * r.cosLon * u,
          r.cosLon * e - r.sinLat * r.sinLon * n + r.cosLat * r.sinLon * u, r.cosLat * n + r.sinLat * u};
}

Vec3 EnuOffsetBetween(double latP, double lonP, double latQ, double lonQ) {
  const Vec3 p = GeodeticToEcef(latP, lonP, 0);
  const Vec3 q = GeodeticToEcef(latQ, lonQ, 0);
  // P as seen from Q, in Q's axes. The offset is a straight chord, so for a distant P the up part
  // is negative as the earth curves away.
  return EcefToEnuVector(latQ, lonQ, {p.x - q.x, p.y - q.y, p.z - q.z});
}

VelocityRecord EcefToEnuVelocityRecord(double latitude, double longitude, const VelocityRecord& ecef) {
  const Vec3 enu = EcefToEnuVector(latitude, longitude, {ecef.v[0], ecef.v[1], ecef.v[2]});
  return {{enu.x, enu.y, enu.z}, ecef.timeMs};
}

namespace {

double MetresPerDegreeLat(double latitude0) {
  const double phi = latitude0 * kDegToRad;
  // The length of a degree at this latitude: 110574.307 m at 0, 111131.779 m at 45.
  return 111132.954 - 559.822 * std::cos(2 * phi) + 1.175 * std::cos(4 * phi);
}
double MetresPerDegreeLon(double latitude0) {
  // Shrinks to almost nothing at the poles, so dividing by it needs a reference latitude away from
  // them. At 60 degrees it is 55566.477 m.
  return 111132.954 * std::cos(latitude0 * kDegToRad);
}

}  // namespace

void InitLocalMetricFrame(double latitude0, double longitude0, LocalMetricFrame* frame) {
  if (!frame) return;
  frame->latitude0 = latitude0;
  frame->longitude0 = longitude0;
  frame->metresPerDegreeLat = MetresPerDegreeLat(latitude0);
  frame->metresPerDegreeLon = MetresPerDegreeLon(latitude0);
  frame->degreesPerMetreLat = 1 / frame->metresPerDegreeLat;
  frame->degreesPerMetreLon = 1 / frame->metresPerDegreeLon;
}

void LocalMetricOffset(double latitude, double longitude, double latitude0, double longitude0, double& east,
                       double& north) {
  // Both scales belong to the reference latitude, not the point's, so the result suits short
  // distances. At 60 degrees, 0.001 degrees of longitude is about 55.6 m.
  east = MetresPerDegreeLon(latitude0) * (longitude - longitude0);
  north = MetresPerDegreeLat(latitude0) * (latitude - latitude0);
}

void LocalMetricOffsetFrom(double latitude, double longitude, const LocalMetricFrame& frame, double& east,
                           double& north) {
  east = frame.metresPerDegreeLon * (longitude - frame.longitude0);
  north = frame.metresPerDegreeLat * (latitude - frame.latitude0);
}

void LocalMetricInverse(double east, double north, double latitude0, double longitude0, double& latitude,
                        double& longitude) {
  latitude = north / MetresPerDegreeLat(latitude0) + latitude0;
  longitude = east / MetresPerDegreeLon(latitude0) + longitude0;
}

void LocalMetricInverseFrom(double east, double north, const LocalMetricFrame& frame, double& latitude,
                            double& longitude) {
  // Gives back the original point only with the frame that produced the offset.
  latitude = north * frame.degreesPerMetreLat + frame.latitude0;
  longitude = east * frame.degreesPerMetreLon + frame.longitude0;
}

double HorizontalNorm(const Vec3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

double VectorNorm(const Vec3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
