// The run objects of a ".drk" file and the lap ranges they cover.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/runs/drk_run.h"

void CDRK::BuildRunList(CTipoVeicolo* vehicle, int reservedIndex) {
  // Cleared before the version test, so a file below version 600 ends up with no run objects
  // rather than old ones.
  runList_.clear();
  if (Version() < 600) return;
  const std::vector<DrkRunWindow> windows = RunWindows();
  for (uint32_t i = 0; i < windows.size(); ++i) {
    // The whole summary record must fit in the block; a run beyond its end gets a null pointer
    // instead of a partial record.
    const uint8_t* bestLap = (i + 1) * drk::kRunSummarySize <= runSummaries_.size()
                                 ? runSummaries_.data() + i * drk::kRunSummarySize
                                 : nullptr;
    runList_.push_back(std::make_unique<DrkRun>(*this, vehicle, reservedIndex, Run(i), bestLap, windows[i]));
  }
}

// Finds the first unbroken block of laps that carry the run's number. A later block with the same
// number is not joined to it.
bool CDRK::GetRunLaps(uint32_t run, bool byRecordIndex, uint16_t& first, uint16_t& last) const {
  const uint32_t records = static_cast<uint32_t>(runs_.size() / drk::kRunSize);
  if (records == 0) return false;
  if (byRecordIndex) {
    if (run >= records) return false;
    // From here on the argument is a run number; the record index has done its work.
    run = drk::Load<uint16_t>(Run(run), 0);
  }
  // The outputs are zeroed only after the record checks, so an earlier failure leaves the caller's
  // values untouched.
  first = 0;
  last = 0;
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  if (laps <= 0) return false;
  // Run numbers are compared as the 16-bit field holds them.
  const uint16_t wanted = static_cast<uint16_t>(run);
  int32_t j = 0;
  while (j < laps && drk::Load<uint16_t>(Lap(j), drk::lap::kRun) != wanted) ++j;
  if (j == laps) return false;
  first = static_cast<uint16_t>(j);
  while (j + 1 < laps && drk::Load<uint16_t>(Lap(j + 1), drk::lap::kRun) == wanted) ++j;
  last = static_cast<uint16_t>(j);
  return true;
}

DrkRunWindow CDRK::RunWindowOfLaps(uint16_t first, uint16_t last) const {
  DrkRunWindow window;
  window.firstLap = first;
  window.lastLap = last;
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  // A range outside the laps keeps its lap indexes but gets no times from the records.
  if (laps <= 0 || last >= laps || first > last) return window;
  window.startMs = drk::Load<uint32_t>(Lap(first), drk::lap::kStart);
  // The end of the last lap minus the start of the first, so gaps between laps count: a first
  // start of 10000 and a last lap of 90000 from 190000 give 270000.
  window.durationMs = drk::Load<uint32_t>(Lap(last), drk::lap::kDuration) +
                      drk::Load<uint32_t>(Lap(last), drk::lap::kStart) - window.startMs;
  return window;
}

std::vector<DrkRunWindow> CDRK::RunWindows() const {
  // One pass over the laps, so that a file of many runs and laps costs their sum, not their
  // product.
  struct LapRange {
    uint16_t first, last;
  };
  std::unordered_map<uint16_t, LapRange> ranges;
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  for (int32_t j = 0; j < laps;) {
    const uint16_t number = drk::Load<uint16_t>(Lap(j), drk::lap::kRun);
    int32_t end = j;
    while (end + 1 < laps && drk::Load<uint16_t>(Lap(end + 1), drk::lap::kRun) == number) ++end;
    // An existing entry is not replaced, so the first block wins, as in GetRunLaps. For laps of
    // runs 1, 1, 2, 1, run 1 covers laps 0 to 1 and the fourth lap is left out.
    ranges.try_emplace(number, LapRange{static_cast<uint16_t>(j), static_cast<uint16_t>(end)});
    j = end + 1;
  }
  std::vector<DrkRunWindow> windows;
  windows.reserve(RunTableCount());
  for (uint32_t r = 0; r < RunTableCount(); ++r) {
    const uint16_t number = drk::Load<uint16_t>(Run(r), 0);
    const auto found = ranges.find(number);
    // A run without laps gets the window of lap 0, so its times look real. Callers must test
    // hasLaps, as FindBestLaps does.
    DrkRunWindow window = found == ranges.end() ? RunWindowOfLaps(0, 0)
                                                : RunWindowOfLaps(found->second.first, found->second.last);
    window.number = number;
    window.hasLaps = found != ranges.end();
    // One window is added per record, duplicates included, so a window's index is its record's
    // index.
    windows.push_back(window);
  }
  return windows;
}
