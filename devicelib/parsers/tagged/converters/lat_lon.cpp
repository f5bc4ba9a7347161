/*
 * Scales a raw integer or float sample in double precision, so the integer 451234567 gives
 * 45.1234567 degrees.
 */
#include "parsers/tagged/converters/lat_lon.h"

#include "core/numeric/raw_sample.h"

bool LatLonFromRaw(uint32_t dataType, const uint8_t* raw, double& degrees) {
  if (dataType == 21) {
    degrees = static_cast<double>(ReadI32(raw)) * 1e-7;
    return true;
  }
  if (dataType == 6) {
    degrees = static_cast<double>(ReadF32(raw)) * 1e-7;
    return true;
  }
  return false;
}
