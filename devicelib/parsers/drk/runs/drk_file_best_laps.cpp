// The fastest laps of a ".drk" file and of each of its runs, into the header, the session block
// and the run best-lap records.
#include <algorithm>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/runs/best_laps.h"

namespace {

constexpr size_t kLapKind = 38;
constexpr size_t kLapValid = 112;
constexpr size_t kLapTimeBestLap = 26;  // session block: lap number, run number, lap time
constexpr size_t kLapTimeBestRun = 28;
constexpr size_t kLapTimeBest = 30;

// The caller must limit the lap count to the whole records present. No lap is filtered out here,
// so an index into the result is also the lap's index in the file.
std::vector<DrkLapFacts> LapFactsOf(const CDRK& file, int32_t laps) {
  std::vector<DrkLapFacts> facts;
  for (int32_t j = 0; j < laps; ++j) {
    const uint8_t* lap = file.Lap(j);
    DrkLapFacts f;
    f.durationMs = drk::Load<uint32_t>(lap, drk::lap::kDuration);
    f.lapTimeMs = drk::Load<uint32_t>(lap, drk::lap::kTrueLapTime);
    f.kind = lap[kLapKind];
    f.valid = drk::Load<int16_t>(lap, kLapValid) != 0;
    facts.push_back(f);
  }
  return facts;
}

struct FileBest {
  int16_t lap = 0;
  int16_t run = 0;
  uint32_t time = kNoBestTime;
};

// The index of the lap with the smallest time below best over all laps, or -1.
int32_t ScanAllLaps(const std::vector<DrkLapFacts>& facts, bool lapTime, bool kindTest, bool validTest,
                    uint32_t best) {
  int32_t found = -1;
  for (size_t j = 0; j < facts.size(); ++j) {
    const DrkLapFacts& f = facts[j];
    const uint32_t time = lapTime ? f.lapTimeMs : f.durationMs;
    if (validTest && !f.valid) continue;
    if (kindTest && !IsAcceptedLapKind(f.kind)) continue;
    if (!lapTime && time == 0) continue;
    // Because the caller's best is the starting bound, -1 means that no lap beats the time already
    // held, not that there are no laps. On a tie the earlier lap stays.
    if (time < best) {
      best = time;
      found = static_cast<int32_t>(j);
    }
  }
  return found;
}

}  // namespace

// Works in two stages: each run's best laps are offered to the file's bests and stored in the
// run's summary, then all laps are scanned if either file best is still missing.
void CDRK::FindBestLaps() {
  bestLapFallback_ = false;
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  if (laps <= 0) return;
  const std::vector<DrkLapFacts> facts = LapFactsOf(*this, laps);
  const int16_t lap0Number = drk::Load<int16_t>(Lap(0), drk::lap::kNumber);
  const int16_t lap0Run = drk::Load<int16_t>(Lap(0), drk::lap::kRun);
  // Both bests start at lap 0 with no time, so the header and session block name that lap when
  // nothing qualifies.
  FileBest byDuration{lap0Number, lap0Run};
  FileBest byLapTime{lap0Number, lap0Run};
  // Takes a lap index but stores the lap's own number. An equal time is refused, so the earlier
  // run keeps the best.
  auto offer = [&](FileBest& best, uint32_t time, size_t lapIndex, int16_t run) {
    if (time == kNoBestTime || time >= best.time || lapIndex >= static_cast<size_t>(laps)) return;
    best = {drk::Load<int16_t>(Lap(static_cast<int32_t>(lapIndex)), drk::lap::kNumber), run, time};
  };

  const uint32_t runs = static_cast<uint32_t>(
      std::min(runs_.size() / drk::kRunSize, runSummaries_.size() / drk::kRunSummarySize));
  const std::vector<DrkRunWindow> windows = RunWindows();
  for (uint32_t i = 0; i < runs; ++i) {
    if (!windows[i].hasLaps) continue;
    const uint16_t first = windows[i].firstLap, last = windows[i].lastLap;
    RunBestLaps best = SelectRunBestLaps(facts, first, last, false);
    const int16_t run = drk::Load<int16_t>(Run(i), 0);
    // Offered before the fallback can replace the result, so laps of refused kinds don't reach the
    // file's bests through a run.
    offer(byDuration, best.duration, best.durationLap, run);
    offer(byLapTime, best.lapTime, best.lapTimeLap, run);
    // One missing time redoes both. Say an accepted lap has duration 0 and lap time 91000, and a
    // refused kind has 80000 for both: the file is offered 91000, but the run's summary gets 80000
    // twice, from the refused lap.
    if (best.duration == kNoBestTime || best.lapTime == kNoBestTime) {
      best = SelectRunBestLaps(facts, first, last, true);
    }
    uint8_t* summary = runSummaries_.data() + i * drk::kRunSummarySize;
    // The summary holds lap indexes, unlike the header and session block, which hold lap numbers.
    drk::Store<uint16_t>(summary, 0, best.durationLap);
    drk::Store<uint32_t>(summary, 2, best.duration);
    drk::Store<uint16_t>(summary, 6, best.lapTimeLap);
    drk::Store<uint32_t>(summary, 8, best.lapTime);
  }

  if (byDuration.time == kNoBestTime || byLapTime.time == kNoBestTime) {
    auto lapRun = [&](int32_t j) { return drk::Load<int16_t>(Lap(j), drk::lap::kRun); };
    // This scan also reaches laps that belong to no run record. The kind test is dropped only when
    // the stricter scan finds nothing.
    int32_t j = ScanAllLaps(facts, false, true, true, byDuration.time);
    if (j < 0) j = ScanAllLaps(facts, false, false, true, byDuration.time);
    if (j >= 0)
      offer(byDuration, facts[static_cast<size_t>(j)].durationMs, static_cast<size_t>(j), lapRun(j));
    j = ScanAllLaps(facts, true, true, true, byLapTime.time);
    if (j < 0) j = ScanAllLaps(facts, true, false, true, byLapTime.time);
    // The last resort ignores validity as well. It exists for the lap time alone, and the flag
    // records that it was needed.
    if (j < 0 && byLapTime.time == kNoBestTime) {
      bestLapFallback_ = true;
      j = ScanAllLaps(facts, true, false, false, byLapTime.time);
    }
    if (j >= 0) offer(byLapTime, facts[static_cast<size_t>(j)].lapTimeMs, static_cast<size_t>(j), lapRun(j));
  }

  SetHeaderValue<int16_t>(drk::header::kBestLap, byDuration.lap);
  SetHeaderValue<int16_t>(drk::header::kBestLapRun, byDuration.run);
  SetHeaderValue<uint32_t>(drk::header::kBestLapTime, byDuration.time);
  drk::Store<int16_t>(session_.data(), kLapTimeBestLap, byLapTime.lap);
  drk::Store<int16_t>(session_.data(), kLapTimeBestRun, byLapTime.run);
  drk::Store<uint32_t>(session_.data(), kLapTimeBest, byLapTime.time);
}
