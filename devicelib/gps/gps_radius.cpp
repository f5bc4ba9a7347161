/*
 * Divides speed by the turn rate in radians; 20 m/s at 10 deg/s gives about 114.6 m.
 */
#include "gps/gps_radius.h"

#include <cmath>

float ChannelRadius(float speed, float gyro, float degToRadFactor) {
  const float g = std::fabs(gyro);
  if (g == 0) return 10000;
  float r = speed / (g * degToRadFactor);
  if (!(r > 0)) r = -r;
  // A zero radius, from zero speed, is not raised to 1.
  if (r > 0 && r < 1) r = 1;
  if (r > 10000) r = 10000;
  return r;
}

float DerivedRadius(float speed, float gyro) {
  if (std::fabs(gyro) > 1e-6f) {
    const float r = std::fabs(speed * 360.0f / (gyro * 2.0f * 3.1415927f));
    if (r < 10000.0f) return r;
  }
  return 10000.0f;
}
