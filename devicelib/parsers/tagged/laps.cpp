// Laps and splits from the logger's lap records.
#include "foundation/log/log.h"
#include "parsers/tagged/tagged_parser.h"

namespace {

constexpr uint64_t kTimeWindow = 60000000;  // 60 s either side of the running maximum

// Milliseconds to microseconds. A negative argument wraps to a huge unsigned value, so the lap
// path tests lapTimeMs > 0 before it converts.
uint64_t Micros(int64_t milliseconds) {
  return static_cast<uint64_t>(milliseconds * 1000);
}

bool IsFirstLapOfKind1(uint16_t lap, uint8_t kind) {
  return lap == 1 && kind == 1;
}

}  // namespace

void CParserVantor_2Gv4::HandleLapTagV3(const uint8_t* payload, uint32_t length) {
  // The length must match exactly: a longer payload is noted as malformed too, not read in part.
  if (length != kLapRecordV3Size) {
    malformedOffsets.push_back(OffsetOf(payload));
    return;
  }
  GestioneLap2G(OffsetOf(payload), ReadLapLoggerTime(payload, 16), ReadLapRecordV3(payload));
}

void CParserVantor_2Gv4::HandleLapTagV2(const uint8_t* payload, uint32_t length) {
  if (length != kLapRecordV2Size) {
    malformedOffsets.push_back(OffsetOf(payload));
    return;
  }
  GestioneLap2G(OffsetOf(payload), ReadLapLoggerTime(payload, 28), ReadLapRecordV2(payload));
}

// Takes both kinds of record. One with a split number goes to GestioneSplit; a lap record closes a
// lap and may add its closing split. A timeMs of 0 means the record has no logger time.
void CParserVantor_2Gv4::GestioneLap2G(uint64_t position, uint32_t timeMs, const LapRecord& r) {
  const uint64_t t = uint64_t{timeMs} * 1000;
  const uint64_t m = runningMax_;
  // With the maximum at 100 s, times from 40 s to 160 s pass. The test m > kTimeWindow keeps the
  // unsigned subtraction from wrapping early in the file.
  if (timeMs != 0 && m != 0 && (t > m + kTimeWindow || (m > kTimeWindow && t < m - kTimeWindow))) {
    rejectedOffsets.push_back(position);
    return;
  }

  if (r.split != 0) {
    if (timeMs == 0) return;
    // Splits that carry lap 4 wait under key 5, the key that the lap record closing them will get.
    if (SRkLap* lap = GetOrCreateLap(r.session, int32_t{r.lap} + 1)) {
      GestioneSplit(timeMs, r, *lap);
    } else {
      ++failedAllocations;
    }
    return;
  }

  DEVICELIB_LOG(kLogModuleParsers, kLogDebug, "CParserVantor_2Gv4::GestioneLap2G",
                u"num %d, laptime %d, %u, tempo %u", int{r.lap}, r.lapTimeMs,
                static_cast<unsigned>(r.lapTimeMs), timeMs);
  const SRkLap* last = GetLastLap();
  const bool firstOfKind1 = IsFirstLapOfKind1(r.lap, r.kind);
  // A record that is not past the last session and lap is a repeat, with two exceptions: kinds 6
  // and 7 always pass, and a lap 1 of kind 1 is a repeat only when the last lap was one as well.
  const bool repeat = r.session <= lastSession_ && r.lap <= lastLapNumber_ &&
                      ((firstOfKind1 && last && IsFirstLapOfKind1(last->lapNumber, last->kind)) ||
                       (!firstOfKind1 && r.kind != 6 && r.kind != 7));
  if (repeat) {
    ++repeatedLaps;
    return;
  }

  // The key comes from this counter, not from the record's own lap number. It is stepped back
  // below if the record turns out unusable.
  ++lastLapNumber_;
  const int32_t key = lastLapNumber_;
  const bool existed = LapExists(r.session, key);
  SRkLap* lap = GetOrCreateLap(r.session, key);
  if (!lap) {
    ++failedAllocations;
    return;
  }
  const uint64_t end = timeMs != 0 ? t : m;
  // The lap time must be positive and shorter than the end time, so that the start below stays
  // above zero.
  if (r.lapTimeMs > 0 && Micros(r.lapTimeMs) < end) {
    lap->lapTime = Micros(r.lapTimeMs);
    lap->startTime = end - lap->lapTime;
    lap->endTime = end;
    lap->tagTime = end;
    lap->sessionNumber = r.session;
    lap->splitNumber = 0;
    lap->lapNumber = r.lap;
    lap->mark = r.lapClass;
    lap->kind = r.kind;
    SetLastLap(lap);
    lastSession_ = r.session;
    // Splits that came first get the lap's closing split.
    if (!lap->splits.empty()) GestioneSplit(timeMs, r, *lap);
    return;
  }
  // A lap time that cannot be: the lap goes again with any splits it held, unless an earlier
  // lap record closed it (that lap is sound and stays).
  if (!existed || lap->endTime == 0) RemoveLap(r.session, key);
  --lastLapNumber_;
}

// Adds one split to the lap. A record with split 0 is the lap record itself, which closes a lap
// that already holds splits.
void CParserVantor_2Gv4::GestioneSplit(uint32_t timeMs, const LapRecord& r, SRkLap& lap) {
  const int32_t k = r.split;
  if (lap.splits.count(k) != 0) {
    DEVICELIB_LOG(kLogModuleParsers, kLogError, "CParserVantor_2Gv4::GestioneSplit", u"Repeating split");
    ++repeatedSplits;
    return;
  }
  const uint64_t t = uint64_t{timeMs} * 1000;
  auto split = std::make_unique<SRkSplit>();
  int32_t number = k;
  if (!lap.splits.empty()) {
    const SRkSplit& highest = *lap.splits.rbegin()->second;
    const SRkSplit& lowest = *lap.splits.begin()->second;
    split->startTime = highest.endTime;
    if (k != 0) {
      // The record counts from the lap start, so the earlier splits come off: with a lap from 100
      // s, a highest split ending at 130 s and 50000 ms in the record, this split took 20 s.
      split->splitTime = Micros(r.splitTimeMs) + lowest.startTime - highest.endTime;
    } else {
      split->splitTime = Micros(int64_t{r.lapTimeMs} - r.splitTimeMs);
      number = lap.splits.rbegin()->first + 1;
    }
  } else {
    split->splitTime = Micros(r.splitTimeMs);
    const SRkLap* last = GetLastLap();
    // The first split starts where the last lap ended; without a last lap, its start is counted
    // back from the logger time.
    split->startTime = last ? last->endTime : t - Micros(r.splitTimeMs);
  }
  split->endTime = split->startTime + split->splitTime;
  split->tagTime = timeMs != 0 ? t : runningMax_;
  split->splitNumber = static_cast<uint8_t>(number);
  split->lapNumber = r.lap;
  split->mark = r.lapClass;
  split->kind = r.kind;
  lap.splits[number] = std::move(split);
  lastSession_ = r.session;
  // After splits of lap 4 the counter stands at 4, so the next lap record steps to key 5 and finds
  // them.
  lastLapNumber_ = r.lap;
}

bool CParserVantor_2Gv4::LapExists(int32_t session, int32_t key) {
  const SessionMap& sessions = MutableSessions();
  const auto found = sessions.find(session);
  return found != sessions.end() && found->second && found->second->laps.count(key) != 0 &&
         found->second->laps.at(key);
}

void CParserVantor_2Gv4::RemoveLap(int32_t session, int32_t key) {
  SessionMap& sessions = MutableSessions();
  const auto found = sessions.find(session);
  if (found == sessions.end() || !found->second) return;
  auto& laps = found->second->laps;
  const auto lap = laps.find(key);
  if (lap == laps.end()) return;
  // The last-lap pointer is cleared before the erase, or it would be left pointing at a lap that
  // is gone.
  if (GetLastLap() == lap->second.get()) SetLastLap(nullptr);
  laps.erase(lap);
}
