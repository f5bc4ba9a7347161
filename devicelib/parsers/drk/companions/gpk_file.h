#pragma once
// The ".gpk" companion of a ".drk": a PROV record with the reference point's ECEF position,
// then PSOL records with east-north-up offsets from it and a velocity.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GpkTrackPoint {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double east = 0;       // m from the reference point, as read
  double north = 0;
  double up = 0;
  int32_t timeMs = 0;
  double speed = 0;  // length of the velocity vector
};

using GpkProvRecord = std::array<uint8_t, 64>;
using GpkPsolRecord = std::array<uint8_t, 144>;

// The file part: the PROV record and up to its count of PSOL records. False when the file
// cannot be opened or a header does not match.
bool ReadGpkBlocks(const std::u16string& path, GpkProvRecord& prov, std::vector<GpkPsolRecord>& records);

// Appends the track points in file order. A record whose position repeats the previous point's
// exactly is left out (the first one is compared with latitude and longitude 0), and so is one
// with a negative time. On failure error is "Error reading file".
bool ReadGpkFile(const std::u16string& path, double& referenceLatitude, double& referenceLongitude,
                 std::vector<GpkTrackPoint>& points, std::string& error);
