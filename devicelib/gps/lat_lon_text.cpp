/*
 * Writes a position as degrees with three decimals and hemisphere letters; both public functions
 * share Format and differ in the bytes of the degree sign.
 */
#include "gps/lat_lon_text.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kBufferSize = 25;

int Format(double latitude, double longitude, char* buffer, const char* format) {
  if (!buffer) return -1;
  const int written =
      std::snprintf(buffer, kBufferSize, format, std::fabs(latitude), latitude < 0 ? 'S' : 'N',
                    std::fabs(longitude), longitude < 0 ? 'W' : 'E');
  // snprintf returns the length the whole text needs, so 25 or more means it was cut to make room
  // for the terminator.
  return written >= 0 && written < kBufferSize ? written : -1;
}

}  // namespace

int FormatLatLonUtf8(double latitude, double longitude, char* buffer) {
  return Format(latitude, longitude, buffer, "%2.3f\xC2\xB0%c, %3.3f\xC2\xB0%c");
}

int FormatLatLonLatin1(double latitude, double longitude, char* buffer) {
  return Format(latitude, longitude, buffer, "%2.3f\xB0%c, %3.3f\xB0%c");
}
