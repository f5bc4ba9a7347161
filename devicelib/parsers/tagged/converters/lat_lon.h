#pragma once
// The latitude and longitude channels whose samples are stored as doubles: quantity 7, objects
// 20 and 21, positions 23 and 26.
#include <cstdint>

inline bool IsLatLonCode(uint32_t code) {
  return code == 756231 || code == 756359 || code == 854535 || code == 854663;
}

// A sample of such a channel in degrees: a signed 32-bit integer (data type 21) or a float
// (data type 6) times 1e-7. False, and nothing to store, for any other data type.
bool LatLonFromRaw(uint32_t dataType, const uint8_t* raw, double& degrees);
