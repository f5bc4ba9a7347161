/*
 * Turns the companion into track points in two stages: the records are first read as raw bytes,
 * then decoded at fixed byte offsets. The PROV record gives the origin at which each PSOL offset
 * is turned into ECEF axes and to which it is added. No point is appended unless the first stage
 * succeeded.
 */
#include "parsers/drk/companions/gpk_file.h"

#include <cmath>

#include "gps/geodesy.h"
#include "parsers/drk/companions/companion_blocks.h"

using namespace drk_companion;

bool ReadGpkBlocks(const std::u16string& path, GpkProvRecord& prov, std::vector<GpkPsolRecord>& records) {
  try {
    DrkInput input;
    if (!input.Open(path)) return false;
    if (!ReadBlockHeader(input, "PROV") || !input.Read(prov.data(), prov.size()) ||
        !HasTag(prov.data(), "PROV") || !ReadBlockHeader(input, "PSOL"))
      return false;
    // The count is only an upper limit: a record that is cut short or has another tag ends the
    // loop earlier, and the answer is still true.
    const uint32_t count = ReadAt<uint32_t>(prov.data(), 10);
    GpkPsolRecord record;
    for (uint32_t i = 0; i < count && ReadTaggedRecord(input, record.data(), record.size(), "PSOL"); ++i)
      records.push_back(record);
    return true;
  } catch (...) {
    return false;
  }
}

bool ReadGpkFile(const std::u16string& path, double& referenceLatitude, double& referenceLongitude,
                 std::vector<GpkTrackPoint>& points, std::string& error) {
  GpkProvRecord prov{};
  std::vector<GpkPsolRecord> records;
  if (!ReadGpkBlocks(path, prov, records)) {
    error = "Error reading file";
    return false;
  }
  const Vec3 reference{ReadAt<double>(prov.data(), 14), ReadAt<double>(prov.data(), 22),
                       ReadAt<double>(prov.data(), 30)};
  const GeodeticPosition origin = EcefToGeodeticFast(reference.x, reference.y, reference.z);
  referenceLatitude = origin.latitude;
  referenceLongitude = origin.longitude;

  double lastLatitude = 0;
  double lastLongitude = 0;
  for (const GpkPsolRecord& record : records) {
    const uint8_t* r = record.data();
    const int32_t timeMs = ReadAt<int32_t>(r, 4);
    // A negative time would wrap when the channel widens it.
    if (timeMs < 0) continue;
    const Vec3 enu{ReadAt<double>(r, 16), ReadAt<double>(r, 24), ReadAt<double>(r, 32)};
    const Vec3 d = EnuToEcefVector(origin.latitude, origin.longitude, enu);
    const GeodeticPosition at = EcefToGeodeticFast(reference.x + d.x, reference.y + d.y, reference.z + d.z);
    // The comparison is with the last point kept, and a skipped record does not change it.
    // Positions A, A, B, A therefore give A, B, A.
    if (at.latitude == lastLatitude && at.longitude == lastLongitude) continue;
    lastLatitude = at.latitude;
    lastLongitude = at.longitude;
    const double vx = ReadAt<double>(r, 48), vy = ReadAt<double>(r, 56), vz = ReadAt<double>(r, 64);
    points.push_back(
        {at.latitude, at.longitude, enu.x, enu.y, enu.z, timeMs, std::sqrt(vx * vx + vy * vy + vz * vz)});
  }
  return true;
}
