/*
 * Sets up one run over records it does not own and sizes its distance curves. Construction copies
 * the lap window and, for a vehicle of type 4, also writes into the caller's run record. The
 * curves stay empty until ResizeDistanceCurve allocates both as zeros; filling in distances is
 * left to its caller.
 */
#include "parsers/drk/runs/drk_run.h"

#include <cmath>

#include "foundation/fs/app_folders.h"
#include "foundation/fs/file_system.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/vehicle_type.h"

// No source offset is also a target, so the order of the pairs does not matter. A 12 at 507 puts
// 120 at 1293, unless 1293 already holds a value.
void FillVehicleType4Fields(uint8_t* record) {
  static constexpr size_t kPairs[][2] = {{1293, 507},  {1297, 511}, {1301, 515},  {1305, 519},
                                         {1309, 523},  {1313, 527}, {1317, 531},  {1321, 547},
                                         {1325, 1281}, {1329, 553}, {1333, 1285}, {1337, 1289}};
  for (const auto& [to, from] : kPairs) {
    if (drk::Load<uint32_t>(record, to) == 0)
      drk::Store<uint32_t>(record, to, 10u * drk::Load<uint32_t>(record, from));
  }
}

namespace {

// The prediction folder of the application folder tree, made with its parents.
std::u16string PredictionFolder() {
  const std::u16string& folder = CAppFolders::Instance().GetEtPredictionFolder();
  IFileSystem::CreateFolderTree(folder, true);
  return folder;
}

}  // namespace

DrkRun::DrkRun(CDRK& file, const CTipoVeicolo* vehicle, int32_t runKind, uint8_t* record,
               const uint8_t* bestLap, const DrkRunWindow& window)
    : kind(runKind), runRecord(record), bestLapRecord(bestLap), profile(PredictionFolder()), file_(&file) {
  firstLap = window.firstLap;
  lastLap = window.lastLap;
  // Both ends count: laps 2 to 4 give 3.
  lapCount = static_cast<uint16_t>(window.lastLap - window.firstLap + 1);
  startMs = window.startMs;
  durationMs = window.durationMs;
  if (vehicle && vehicle->Type() == 4) FillVehicleType4Fields(runRecord);
  hasBestLap = bestLapRecord && drk::Load<uint32_t>(bestLapRecord, 0) != 0;
}

bool DrkRun::ResizeDistanceCurve(uint64_t n, float step) {
  // Cleared before the checks, so a refused resize leaves no old curve behind.
  curve = {};
  curveCopy = {};
  curveStep = 1000.0f;
  if (n <= 1 || step == 0.0f) return false;
  try {
    curve.assign(n, 0.0f);
    curveCopy.assign(n, 0.0f);
  } catch (const std::exception&) {
    // The first vector may already be filled when the second allocation fails; clearing both keeps
    // their lengths equal.
    curve = {};
    curveCopy = {};
    return false;
  }
  curveStep = step;
  return true;
}
