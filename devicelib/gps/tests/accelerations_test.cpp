// Turn rate and accelerations of the 56-byte source from its smoothed velocities.
#include <gtest/gtest.h>

#include <cmath>

#include "gps/tests/support/tracks.h"

namespace {

TEST(Accelerations, CircleToTheRightAtEveryRate) {
  // r = 50 m at 20 m/s: 0.4 rad/s and 8 m/s^2 towards the centre, on the right.
  const double gyro = 0.4 * kRadToDeg;
  const double lateral = 8 / kStandardGravity;
  for (const uint32_t intervalMs : {40u, 100u, 200u}) {
    CNavSolSamples source;
    Feed(source, Circle(40000 / intervalMs, intervalMs, 50, 20));
    source.ComputeDerivedSeries();
    const auto& acc = source.Series().fixAccelerations;
    // The smoothing keeps raw values at both ends; whole centimetres per second are noise
    // that the differences of a 25 Hz grid feel most.
    const size_t edge = 2000 / intervalMs;
    for (size_t k = edge; k + edge < acc.size(); ++k) {
      EXPECT_NEAR(acc[k].gyro, gyro, 0.15) << intervalMs << " ms, fix " << k;
      EXPECT_NEAR(acc[k].lateral, lateral, 0.01) << intervalMs << " ms, fix " << k;
      // A backward difference sees v^2 (1 - cos(w dt)) of the steady turn as speeding up.
      const double dt = intervalMs * 0.001;
      EXPECT_NEAR(acc[k].inlineG, 20 * (1 - std::cos(0.4 * dt)) / (dt * kStandardGravity), 0.015)
          << intervalMs << " ms, fix " << k;
    }
    EXPECT_EQ(acc[0].gyro, 0);
  }
}

TEST(Accelerations, TurningLeftIsNegative) {
  std::vector<GpsFixRecord> fixes = Circle(200, 100, 50, 20);
  // Mirror east: the same circle run anticlockwise.
  for (auto& fix : fixes) {
    const Vec3 o = GeodeticToEcef(kTrackOrigin.latitude, kTrackOrigin.longitude, kTrackOrigin.height);
    const Vec3 p{fix.EcefXCm() * 0.01 - o.x, fix.EcefYCm() * 0.01 - o.y, fix.EcefZCm() * 0.01 - o.z};
    const EnuRotation r = InitEnuRotation(kTrackOrigin.latitude, kTrackOrigin.longitude);
    const Vec3 enu = r.EcefToEnu(p);
    const Vec3 venu = r.EcefToEnu(FixEcefVelocityOf(fix));
    fix = FixBuilder(fix).Local(kTrackOrigin, {-enu.x, enu.y, enu.z}, {-venu.x, venu.y, venu.z});
  }
  CNavSolSamples source;
  Feed(source, fixes);
  source.ComputeDerivedSeries();
  const auto& acc = source.Series().fixAccelerations;
  EXPECT_NEAR(acc[100].gyro, -0.4 * kRadToDeg, 0.05);
  EXPECT_NEAR(acc[100].lateral, -8 / kStandardGravity, 0.01);
}

TEST(Accelerations, SpeedingUpInAStraightLine) {
  std::vector<GpsFixRecord> fixes;
  for (uint32_t i = 0; i < 100; ++i) {
    const double t = i * 0.1, v = 10 + 2 * t;  // 2 m/s^2
    fixes.push_back(FixBuilder()
                        .Logger(1000 + 100 * i)
                        .Tow(kTrackTow + 100 * i)
                        .Week(kTrackWeek)
                        .Local(kTrackOrigin, {0, 10 * t + t * t, 0}, {0, v, 0}));
  }
  CNavSolSamples source;
  Feed(source, fixes);
  source.ComputeDerivedSeries();
  const auto& acc = source.Series().fixAccelerations;
  for (size_t k = 20; k < 80; ++k) {
    EXPECT_NEAR(acc[k].inlineG, 2 / kStandardGravity, 0.005) << k;
    EXPECT_NEAR(acc[k].lateral, 0, 0.005) << k;
    EXPECT_NEAR(acc[k].gyro, 0, 0.1) << k;  // whole cm/s sideways make a little noise
  }
}

TEST(Accelerations, NothingFromOneFixOrFromStandingStill) {
  CNavSolSamples one;
  Feed(one, StraightRun(1, 100, 20, 0));
  one.ComputeDerivedSeries();
  ASSERT_EQ(one.Series().fixAccelerations.size(), 1u);
  EXPECT_EQ(one.Series().fixAccelerations[0].gyro, 0);
  EXPECT_EQ(one.Series().fixAccelerations[0].lateral, 0);
  EXPECT_EQ(one.Series().fixAccelerations[0].inlineG, 0);

  CNavSolSamples still;
  Feed(still, StraightRun(50, 100, 0.2, 30));
  still.ComputeDerivedSeries();
  for (const auto& a : still.Series().fixAccelerations) {
    EXPECT_EQ(a.gyro, 0);
    EXPECT_EQ(a.lateral, 0);
    EXPECT_EQ(a.inlineG, 0);
  }
}

}  // namespace
