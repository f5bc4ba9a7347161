#pragma once
// The sessions of a logger file, their laps and the laps' splits, as the readers record them.
// Times are microseconds on the logger's clock (after the file is opened: from the file start).
#include <array>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <string>

struct SRkSplit {
  virtual ~SRkSplit() = default;

  uint64_t startTime = 0;
  uint64_t endTime = 0;    // start time + split time
  uint64_t splitTime = 0;  // a duration: never shifted
  uint64_t tagTime = 0;
  uint8_t sessionNumber = 0;
  uint8_t splitNumber = 0;
  uint16_t lapNumber = 0;
  uint8_t mark = 0;
  uint8_t kind = 0;
};

struct SRkLap {
  virtual ~SRkLap() = default;

  uint64_t startTime = 0;
  uint64_t endTime = 0;
  uint64_t lapTime = 0;  // a duration as the logger measured it: never shifted
  uint64_t tagTime = 0;  // logger time of the lap mark
  uint8_t sessionNumber = 0;
  uint8_t splitNumber = 0;  // 0 for a lap
  uint16_t lapNumber = 0;   // as the lap record says; need not equal the lap's key
  uint8_t mark = 0;
  uint8_t kind = 0;
  std::map<int32_t, std::unique_ptr<SRkSplit>> splits;
};

inline constexpr size_t kTrackRecordSize = 96;
using TrackRecord = std::array<uint8_t, kTrackRecordSize>;

struct SRkSession {
  virtual ~SRkSession() = default;

  // Recomputes lap count, best lap and duration from the laps.
  void UpdateSummary();

  int32_t number = -1;  // -1 until the session enters its parser's sessions map
  std::tm startDateTime{};
  uint64_t duration = 0;
  std::string vehicle;
  std::string racer;
  std::string track;
  std::string sessionType;
  std::string championship;
  std::string note;
  uint32_t lapCount = 0;
  int32_t bestLapNumber = -1;
  uint64_t bestLapTime = std::numeric_limits<uint64_t>::max();
  std::map<int32_t, std::unique_ptr<SRkLap>> laps;
  TrackRecord trackRecord{};
  std::string hardwareName;
  std::string raceMode;
  std::string vetText;
  std::string prfdText;
  std::string trtyText;
  std::map<std::string, float> floatValues;
  std::map<std::string, std::string> textValues;
  std::map<std::string, int32_t> intValues;
};
