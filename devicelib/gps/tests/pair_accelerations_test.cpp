/*
 * Checks the turn rate, inline and lateral acceleration worked out from two successive velocities,
 * first for single pairs and then along a series. Outputs are filled with marker values such as
 * 99, 7 or 5 beforehand, which shows what a call leaves unwritten. The last test covers the text
 * form of a latitude and longitude.
 */
#include "gps/pair_accelerations.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gps/lat_lon_text.h"

namespace {

TEST(PairAccelerations, TurnRateIsPositiveToTheRight) {
  double out = 99;
  // The direction turns by atan(1 / 10) = 5.7106 degrees in 0.1 s, hence 57.106 deg/s.
  TurnRate({0, 10, 0}, {1, 10, 0}, 0.1, 10, HorizontalNorm({1, 10, 0}), out);
  EXPECT_NEAR(out, 57.106, 1e-3);
  TurnRateOf({0, 10, 0}, {-1, 10, 0}, 0.1, out);
  EXPECT_NEAR(out, -57.106, 1e-3);
  out = 99;
  TurnRateOf({0, 10, 0}, {1, 10, 0}, 0.001, out);  // too short a step: untouched
  EXPECT_EQ(out, 99);
  TurnRateOf({0, 0.9, 0}, {0.3, 0.9, 0}, 0.1, out);  // too slow: untouched
  EXPECT_EQ(out, 99);
}

TEST(PairAccelerations, InlineAndLateralFromTheVelocityChange) {
  GpsFixAccelerations out{7, 7, 7};
  PairAccelerationsOf({0, 10, 0}, {0, 11, 0}, 1, out);
  EXPECT_DOUBLE_EQ(out.inlineG, 1 / 9.80665);
  EXPECT_DOUBLE_EQ(out.lateral, 0);
  EXPECT_EQ(out.gyro, 7);                              // not touched
  // Unlike TurnRateOf, which leaves its output alone when too slow, this call overwrites both
  // accelerations with 0.
  PairAccelerationsOf({0, 10, 0}, {0, 1, 0}, 1, out);  // too slow afterwards
  EXPECT_EQ(out.inlineG, 0);
  EXPECT_EQ(out.lateral, 0);
  // Heading north, pushed towards east: to the right.
  PairAccelerationsOf({0, 20, 0}, {1, 20, 0}, 0.5, out);
  EXPECT_GT(out.lateral, 0);
}

TEST(PairAccelerations, EveryFixButTheLastFromItsSuccessor) {
  const double times[] = {0, 0.1, 0.2};
  const Vec3 v[] = {{0, 10, 0}, {1, 10, 0}, {2, 10, 0}};
  GpsFixDynamics d[3];
  for (int k = 0; k < 3; ++k) d[k] = {0, HorizontalNorm(v[k]), VectorNorm(v[k]), 0};
  GpsFixAccelerations out[3] = {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
  ComputePairAccelerations(times, v, d, 3, out);
  EXPECT_NEAR(out[0].gyro, 57.106, 1e-3);
  EXPECT_GT(out[1].gyro, 0);
  EXPECT_NE(out[1].lateral, 5);
  // The last fix has no successor, so its entry keeps what the caller put there.
  EXPECT_EQ(out[2].gyro, 5);
  EXPECT_EQ(out[2].lateral, 5);
  const Vec3 given[] = {{10, 0, 0}, {10, 0, 0}, {0, 0, 0}};
  ComputePairAccelerationsGiven(times, v, given, d, 3, out);
  // The divisor is the successor's speed, sqrt(101) = 10.05, which gives 1.0147 g; the fix's own
  // speed of 10 would give 1.0197.
  EXPECT_NEAR(out[0].lateral, (10 * 10.0) / HorizontalNorm(v[1]) / 9.80665, 1e-12);
  VelocityRecord records[] = {{{0, 10, 0}, 0}, {{1, 10, 0}, 100}, {{2, 10, 0}, 200}};
  const GpsFixAccelerations mean = MeanTurnAndAccelerations(records, 3);
  EXPECT_GT(mean.gyro, 0);
  EXPECT_GT(mean.lateral, 0);
  EXPECT_EQ(MeanTurnAndAccelerations(records, 1).gyro, 0);
}

TEST(LatLonText, DegreesWithHemispheres) {
  char buffer[25];
  EXPECT_EQ(FormatLatLonUtf8(-33.5, 151.25, buffer), 21);
  // The literal is split before E because E is a hex digit and would otherwise be read as part of
  // the \xB0 escape.
  EXPECT_STREQ(buffer,
               "33.500\xC2\xB0S, 151.250\xC2\xB0"
               "E");
  EXPECT_EQ(FormatLatLonLatin1(45.1, -7.25, buffer), 17);
  EXPECT_STREQ(buffer, "45.100\xB0N, 7.250\xB0W");
  EXPECT_EQ(FormatLatLonUtf8(-1e30, 0, buffer), -1);
}

}  // namespace
