// Geodesy and ENU rotations checked against GeographicLib's CartConvert, plus the special cases.
#include "gps/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "gps/tests/support/run_tool.h"

namespace {

// Latitude and longitude in degrees, height in metres above the ellipsoid.
struct Point {
  double latitude, longitude, height;
};

// Across the hemispheres, near a pole, below the ellipsoid and at flight height.
const std::vector<Point> kPoints = {
    {45, 7, 300},
    {0, 0, 0},
    {-33.8688, 151.2093, 58},
    {51.4779, -0.0015, 45.8},
    {89.9, 120, 10},
    {-89.5, -45, 2500},
    {19.4326, -99.1332, 2240},
    {-0.5, 179.9, -30},
    {64.1466, -21.9426, 10000},
    {35.0, 139.0, -120.5},
};

std::string AsInput(const std::vector<Point>& points) {
  std::ostringstream text;
  // Seventeen significant digits carry a double through text unchanged, so the tool and the
  // library start from the same numbers.
  text.precision(17);
  for (const Point& p : points) text << p.latitude << ' ' << p.longitude << ' ' << p.height << '\n';
  return text.str();
}

std::vector<Vec3> EcefFromTool() {
  std::vector<Vec3> out;
  for (const auto& line : NumbersByLine(RunTool("CartConvert -p 9", AsInput(kPoints)))) {
    // The checked at() throws on a line with fewer than three numbers instead of reading past its
    // end.
    out.push_back({line.at(0), line.at(1), line.at(2)});
  }
  return out;
}

TEST(Geodesy, GeodeticToEcefAgreesWithCartConvert) {
  const std::vector<Vec3> expected = EcefFromTool();
  // Missing or short tool output ends the test here, before the loop indexes the expected values.
  ASSERT_EQ(expected.size(), kPoints.size());
  for (size_t i = 0; i < kPoints.size(); ++i) {
    const Point& p = kPoints[i];
    // Both forms of the conversion are held to the same micrometre, so neither can drift from the
    // other unnoticed.
    for (const Vec3& got : {GeodeticToEcef(p.latitude, p.longitude, p.height),
                            GeodeticToEcefTan(p.latitude, p.longitude, p.height)}) {
      EXPECT_NEAR(got.x, expected[i].x, 1e-6) << i;
      EXPECT_NEAR(got.y, expected[i].y, 1e-6) << i;
      EXPECT_NEAR(got.z, expected[i].z, 1e-6) << i;
    }
  }
}

TEST(Geodesy, EveryEcefToGeodeticMethodAgreesWithCartConvert) {
  // The input is the tool's own ECEF output rather than the library's, so an error in
  // GeodeticToEcef can't cancel one in the methods tested here.
  const std::vector<Vec3> ecef = EcefFromTool();
  std::ostringstream input;
  input.precision(17);
  for (const Vec3& v : ecef) input << v.x << ' ' << v.y << ' ' << v.z << '\n';
  const auto expected = NumbersByLine(RunTool("CartConvert -r -p 12", input.str()));
  ASSERT_EQ(expected.size(), ecef.size());
  struct Method {
    const char* name;
    // The methods share one signature, x, y and z in metres, which lets one loop run them all.
    GeodeticPosition (*convert)(double, double, double);
    // Largest allowed error of latitude in degrees and of height in metres. Longitude has one
    // common limit, as the methods differ in latitude and height.
    double degrees, metres;
  };
  // The Newton method is exact; the one-step Bowring method is good to millimetres on the
  // ground and centimetres at flight height; a height of W / cos(latitude) loses millimetres
  // close to a pole.
  const Method methods[] = {
      {"Newton", EcefToGeodetic, 1e-9, 1e-6},
      {"Fast", EcefToGeodeticFast, 1e-7, 0.02},
      {"DeltaZ", EcefToGeodeticIterative, 1e-8, 1e-3},
      {"Bowring", EcefToGeodeticBowring, 1e-7, 0.02},
      {"HeightIterative", EcefToGeodeticHeightIterative, 1e-8, 0.01},
  };
  for (const Method& m : methods) {
    for (size_t i = 0; i < ecef.size(); ++i) {
      const GeodeticPosition got = m.convert(ecef[i].x, ecef[i].y, ecef[i].z);
      EXPECT_NEAR(got.latitude, expected[i][0], m.degrees) << m.name << ' ' << i;
      EXPECT_NEAR(got.longitude, expected[i][1], 1e-9) << m.name << ' ' << i;
      EXPECT_NEAR(got.height, expected[i][2], m.metres) << m.name << ' ' << i;
    }
  }
}

TEST(Geodesy, EnuRotationOfAnOffsetAgreesWithCartConvertsLocalFrame) {
  // Must match the origin typed into the tool's -l option below.
  const Point origin{44.9, 6.9, 0};
  const auto expected = NumbersByLine(RunTool("CartConvert -p 9 -l 44.9 6.9 0", AsInput(kPoints)));
  ASSERT_EQ(expected.size(), kPoints.size());
  const Vec3 o = GeodeticToEcef(origin.latitude, origin.longitude, origin.height);
  const EnuRotation rotation = InitEnuRotation(origin.latitude, origin.longitude);
  for (size_t i = 0; i < kPoints.size(); ++i) {
    const Vec3 p = GeodeticToEcef(kPoints[i].latitude, kPoints[i].longitude, kPoints[i].height);
    // The rotation only turns a vector and knows nothing of the origin's position, so the origin
    // has to be subtracted first.
    const Vec3 offset{p.x - o.x, p.y - o.y, p.z - o.z};
    const Vec3 enu = rotation.EcefToEnu(offset);
    EXPECT_NEAR(enu.x, expected[i][0], 1e-6) << i;
    EXPECT_NEAR(enu.y, expected[i][1], 1e-6) << i;
    EXPECT_NEAR(enu.z, expected[i][2], 1e-6) << i;
    // The one-call forms must give what the prepared rotation gives; they take the origin's angles
    // on each call.
    const Vec3 again = EcefToEnuVector(origin.latitude, origin.longitude, offset);
    EXPECT_DOUBLE_EQ(again.z, enu.z);
    double east = 0, north = 0;
    EcefToEastNorth(origin.latitude, origin.longitude, offset, east, north);
    EXPECT_DOUBLE_EQ(east, enu.x);
    EXPECT_DOUBLE_EQ(north, enu.y);
    // And back.
    const Vec3 back = EnuToEcefVector(origin.latitude, origin.longitude, enu);
    // Turning back restores the ECEF offset, not the point: the origin would still have to be
    // added.
    EXPECT_NEAR(back.x, offset.x, 1e-6);
    EXPECT_NEAR(back.y, offset.y, 1e-6);
    EXPECT_NEAR(back.z, offset.z, 1e-6);
  }
}

TEST(Geodesy, AxisAndCentreCases) {
  struct Case {
    const char* name;
    GeodeticPosition got;
    double latitude, longitude, height, tolerance;
  };
  const double b = wgs84::b;
  // On the polar axis longitude has no meaning and 0 is expected. On the y axis, 1000 m from the
  // centre, the height is 1000 - 6378137 = -6377137. At the centre the methods disagree: the fast
  // one answers latitude 90 and height 0, the delta-z one latitude -90 and height -b.
  const Case cases[] = {
      {"fast on the equator", EcefToGeodeticFast(6378137, 0, 0), 0, 0, 0, 1e-3},
      {"fast at the north pole", EcefToGeodeticFast(0, 0, b), 90, 0, 0, 1e-3},
      {"fast at the centre", EcefToGeodeticFast(0, 0, 0), 90, 0, 0, 0},
      {"fast on the y axis", EcefToGeodeticFast(0, 1000, 0), 0, 90, -6377137, 1e-3},
      {"newton at the south pole", EcefToGeodetic(0, 0, -b - 5), -90, 0, 5, 1e-6},
      {"delta-z below the south pole", EcefToGeodeticIterative(0, 0, -b - 10), -90, 0, 10, 1e-9},
      {"bowring on the axis", EcefToGeodeticBowring(0, 0, b + 1), 90, 0, 1, 1e-9},
      {"height iteration on the axis", EcefToGeodeticHeightIterative(0, 0, -b), -90, 0, 0, 1e-9},
      {"delta-z at the centre", EcefToGeodeticIterative(0, 0, 0), -90, 0, -b, 1e-9},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.got.latitude, c.latitude, 1e-9) << c.name;
    EXPECT_NEAR(c.got.longitude, c.longitude, 1e-9) << c.name;
    // The fast method at the centre has tolerance 0, so its height must be exactly 0.
    EXPECT_NEAR(c.got.height, c.height, c.tolerance) << c.name;
  }
  // The round trip the per-fix series rely on.
  const Vec3 p = GeodeticToEcef(45, 7, 300);
  const GeodeticPosition exact = EcefToGeodetic(p.x, p.y, p.z);
  EXPECT_NEAR(exact.latitude, 45, 1e-9);
  EXPECT_NEAR(exact.longitude, 7, 1e-9);
  EXPECT_NEAR(exact.height, 300, 1e-6);
  const GeodeticPosition fast = EcefToGeodeticFast(p.x, p.y, p.z);
  EXPECT_NEAR(fast.latitude, 45, 1e-7);
  EXPECT_NEAR(fast.height, 300, 0.01);
}

TEST(Geodesy, PolesAndLimitsOfGeodeticToEcef) {
  const Vec3 north = GeodeticToEcef(90, 33, 10);
  // Exactly zero needs special care at the pole: the cosine of 90 degrees in floating point is
  // about 6e-17, which times the Earth's radius leaves a small remainder.
  EXPECT_EQ(north.x, 0);
  EXPECT_EQ(north.y, 0);
  EXPECT_DOUBLE_EQ(north.z, wgs84::b + 10);
  EXPECT_DOUBLE_EQ(GeodeticToEcef(-90, 0, 0).z, -wgs84::b);
  // Longitude is limited to 180 and not wrapped: 200 gives the same point as 180, where wrapping
  // would give -160.
  const Vec3 beyond = GeodeticToEcef(45, 200, 0);
  const Vec3 limit = GeodeticToEcef(45, 180, 0);
  EXPECT_DOUBLE_EQ(beyond.x, limit.x);
  EXPECT_DOUBLE_EQ(beyond.y, limit.y);
}

TEST(Geodesy, CentimetreFormsRoundOrTruncate) {
  // In centimetres these are 100.51, -100.51 and 100.49, one on each side of the rounding step and
  // one negative.
  const EcefCm rounded = VectorToCm({1.0051, -1.0051, 1.0049});
  EXPECT_EQ(rounded.x, 101);  // half away from zero
  EXPECT_EQ(rounded.y, -101);
  EXPECT_EQ(rounded.z, 100);
  EXPECT_DOUBLE_EQ(EcefCmToVector({-123456, 1, 0}).x, -1234.56);
  const Vec3 m = GeodeticToEcef(45, 7, 300);
  const EcefCm cm = GeodeticToEcefCm({45, 7, 300});
  // Adding 0.5 before the cast rounds correctly only for positive values, which x is at this
  // point.
  EXPECT_EQ(cm.x, static_cast<int32_t>(m.x * 100 + 0.5));
  EXPECT_EQ(GeodeticToEcefCmTruncated(45, 7, 300).x, static_cast<int32_t>(m.x * 100));
  const GeodeticPosition back = FixToGeodetic(cm);
  // One centimetre on the ground is about 1e-7 degrees, so rounding to centimetres stays well
  // inside this limit.
  EXPECT_NEAR(back.latitude, 45, 1e-6);
  EXPECT_NEAR(back.height, 300, 0.02);
}

TEST(Geodesy, LocalMetricFrame) {
  double east = 0, north = 0;
  LocalMetricOffset(1, 0, 0, 0, east, north);
  // The scale belongs to the origin's latitude, here the equator, and not to the point one degree
  // north of it.
  EXPECT_NEAR(north, 110574.307, 1e-6);
  EXPECT_EQ(east, 0);
  LocalMetricFrame frame;
  InitLocalMetricFrame(45, 7, &frame);
  // A null frame must be tolerated, and the frame filled in the line before is the one used from
  // here on.
  InitLocalMetricFrame(45, 7, nullptr);
  LocalMetricOffsetFrom(45.001, 7.002, frame, east, north);
  // East shrinks with the cosine of the origin's latitude: 0.002 degrees at 45 north is about
  // 157.2 m.
  EXPECT_NEAR(east, 111132.954 * std::cos(45 * kDegToRad) * 0.002, 1e-6);
  double latitude = 0, longitude = 0;
  LocalMetricInverseFrom(east, north, frame, latitude, longitude);
  // The inverse uses the same frame and so gets the starting angles back almost to the last digit.
  EXPECT_NEAR(latitude, 45.001, 1e-12);
  EXPECT_NEAR(longitude, 7.002, 1e-12);
  // This form takes the origin's angles instead of a prepared frame and must give the same result.
  LocalMetricInverse(east, north, 45, 7, latitude, longitude);
  EXPECT_NEAR(longitude, 7.002, 1e-12);
  // One degree on the ground is close to what the ellipsoid gives.
  const Vec3 offset = EnuOffsetBetween(45.001, 7, 45, 7);
  // Both give about 111.1 m for 0.001 degrees; the flat frame may differ from the ellipsoid by up
  // to a centimetre at this distance.
  EXPECT_NEAR(offset.y, frame.metresPerDegreeLat * 0.001, 0.01);
}

}  // namespace
