// The distance a ".drk" file's reference speed integrates to, the lap distance table and the
// run curves, in the user's distance unit.
#include <algorithm>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/math/sample_routines.h"
#include "parsers/drk/runs/distance_series.h"
#include "parsers/drk/runs/drk_run.h"
#include "units/units_manager.h"

namespace {

// The latest time the lap table reads the distance at: a lap's start or its end, the end summed
// in 32 bits as the table sums it.
uint64_t LapsEndMs(const CDRK& file) {
  uint64_t latest = 0;
  for (int32_t j = 0; j < file.LapCount() && file.HasLap(j); ++j) {
    const uint32_t start = drk::Load<uint32_t>(file.Lap(j), drk::lap::kStart);
    const uint32_t end = start + drk::Load<uint32_t>(file.Lap(j), drk::lap::kDuration);
    // The end can wrap past 32 bits and land before the start: 0xFFFFFF00 + 0x200 gives 0x100.
    // Taking the larger of the two still covers the read at the start.
    latest = std::max<uint64_t>(latest, std::max(start, end));
  }
  return latest;
}

// The reference as the integration reads it; no samples when there is no usable reference.
DistanceReference ReferenceOf(const CDRK& file, int32_t r, const DrkMeasureInfo& info,
                              const std::u16string& hardwareText) {
  DistanceReference reference;
  reference.samples = file.Samples(r);
  // A count of 0 makes both builders return an empty result, so a missing sample block needs no
  // separate error path.
  reference.count = reference.samples ? file.SampleCount(r) : 0;
  // Negative values would turn into large unsigned ones; as 0 they mean no period, which both
  // builders refuse.
  reference.periodMs = info.periodMs > 0 ? static_cast<uint16_t>(info.periodMs) : 0;
  reference.hz = info.rateHz > 0 ? static_cast<uint16_t>(info.rateHz) : 0;
  reference.firstLapStartMs = file.LapCount() > 0 ? drk::Load<uint32_t>(file.Lap(0), drk::lap::kStart) : 0;
  // A search that may only match at position 0 is a prefix test.
  reference.device41 = hardwareText.rfind(u"41", 0) == 0;
  reference.letterCode95 = drk::Load<uint32_t>(file.Sensor(r), drk::sensor::kLetterCode) == 95 &&
                           drk::Load<uint32_t>(file.Sensor(r), drk::sensor::kLetterCode2) == 0;
  CUserUnitsOfMeasureMgr& units = CUserUnitsOfMeasureMgr::Instance();
  reference.inverseSpeedFactor = *units.GetInverseSpeedFactor();
  reference.distanceFactor = *units.GetInverseDistanceFactor();
  reference.spanLimitMs = file.RecordingSpanMs();
  reference.readUpToMs = LapsEndMs(file);
  return reference;
}

}  // namespace

// The old series is dropped first, so a failure leaves no stale distances. The lap table must
// follow the new series because it reads it; the run curves integrate the samples themselves.
bool CDRK::ComputeDistance() {
  distance_ = {};
  const int32_t r = ReferenceSpeed();
  if (r < 0 || r >= MeasureCount() || static_cast<size_t>(r) >= infos_.size()) return false;
  const DistanceReference reference = ReferenceOf(*this, r, infos_[static_cast<size_t>(r)], hardwareText_);
  distance_ = BuildDistanceSeries(reference);
  if (distance_.empty()) return false;
  BuildLapTimeTable(true);
  for (const std::unique_ptr<DrkRun>& run : runList_) ComputeRunDistance(*run);
  return true;
}

float CDRK::DistanceAt(uint32_t timeMs) const {
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  return ::DistanceAt(distance_, timeMs);
}

void CDRK::BuildLapTimeTable(bool reset) {
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  // Returning here leaves the distance view as it was, whatever the reset argument says.
  if (laps <= 0 || lapDistances_.size() < static_cast<size_t>(laps) * drk::kLapDistanceSize) return;
  float lastStartDistance = 0;
  float lastLength = 0;
  uint32_t lastEnd = 0;
  for (int32_t j = 0; j < laps; ++j) {
    const uint32_t start = drk::Load<uint32_t>(Lap(j), drk::lap::kStart);
    const uint32_t duration = drk::Load<uint32_t>(Lap(j), drk::lap::kDuration);
    const float atStart = DistanceAt(start);
    // The series is cumulative, so a lap's length is a difference: 1500 at its start and 5500 at
    // its end give 4000. The sum wraps in 32 bits, just as in LapsEndMs, which decides how far the
    // series is kept.
    const float length = DistanceAt(start + duration) - atStart;
    uint8_t* entry = lapDistances_.data() + static_cast<size_t>(j) * drk::kLapDistanceSize;
    drk::Store<uint32_t>(entry, 0, start);
    drk::Store<uint32_t>(entry, 4, duration);
    drk::Store<float>(entry, 8, atStart);
    drk::Store<float>(entry, 12, length);
    lastStartDistance = atStart;
    lastLength = length;
    lastEnd = start + duration;
  }
  DrkDistanceView& v = distanceView_;
  v.fileStartMs = 0;
  // The file's end is that of the last lap in the table, not of the lap that ends latest. Its
  // distance is the last start plus the last length, 1500 + 4000 = 5500 in the example above.
  v.fileEndMs = lastEnd;
  v.fileStartDistance = 0;
  v.fileEndDistance = lastStartDistance + lastLength;
  if (reset) {
    v.startMs = v.fileStartMs;
    v.endMs = v.fileEndMs;
    v.startDistance = v.fileStartDistance;
    v.endDistance = v.fileEndDistance;
  } else {
    // Without a reset the current view is kept but cut to the file: an end of 200000 ms in a file
    // ending at 180000 ms becomes 180000.
    v.endMs = std::min(v.endMs, v.fileEndMs);
    v.startDistance = std::max(v.startDistance, 0.0f);
    v.endDistance = std::min(v.endDistance, v.fileEndDistance);
  }
}

void CDRK::ComputeRunDistance(DrkRun& run) {
  const int32_t r = ReferenceSpeed();
  if (r < 0 || r >= MeasureCount() || static_cast<size_t>(r) >= infos_.size()) return;
  const DrkMeasureInfo& info = infos_[static_cast<size_t>(r)];
  const std::vector<float> curve =
      BuildRunDistanceCurve(ReferenceOf(*this, r, info, hardwareText_), run.startMs, run.durationMs);
  // The run is sized for the new curve before the curve is stored. If that is refused, neither
  // assignment takes place, so the curve and its copy are set together.
  if (!run.ResizeDistanceCurve(curve.size(), static_cast<float>(info.periodMs))) return;
  run.curve = curve;
  run.curveCopy = curve;
}
