#pragma once
// The parser base: everything a reader extracts from one opened file. Readers derive from it,
// fill it while their ParsaFile runs, and the super-parser and the C interface read it.
#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/parser/drag_runs.h"
#include "core/parser/rk_parser.h"

using GpsSourceMap = std::map<std::string, std::unique_ptr<IRkGpsTrace>>;
using PdrlRecord = std::array<std::string, 4>;
using EcuRecord = std::vector<uint8_t>;

// Earliest and latest time of a parser with the GPS time of its latest fix and its longest
// channel sample period.
struct ParserTimeRange {
  uint64_t start = 0;
  uint64_t end = 0;
  int16_t gpsWeek = 0;
  uint32_t gpsTowMs = 0;
  uint64_t largestPeriod = 0;
};

class CParser : public IRkParser {
 public:
  CParser(std::u16string workFolder, std::u16string filePath);
  ~CParser() override;
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  // IRkParser (ParsaFile and GetFileType stay with the readers).
  void SetErrorText(const std::string& text) override;
  const std::string& GetErrorText() const override;
  const ChannelList& GetChannels() const override;
  const SessionMap& GetSessions() override;
  const std::string& GetVehicleName() const override;
  const std::string& GetTrackName() const override;
  const std::string& GetRacerName() const override;
  const std::string& GetChampionshipName() const override;
  const std::string& GetSessionTypeName() const override;
  const std::string& GetNoteText() const override;
  const IdentMap& GetSourceIdents() const override;
  const IdentMap& GetSlaveIdents() const override;
  const std::tm& GetDateTime() const override;
  const std::u16string& GetFilePath() const override;
  IRkGpsTrace* FindGpsSource(const std::string& name) const override;
  void CollectGpsSourceNames(std::set<std::string>& names) const override;
  void CopyTempFiles(std::vector<std::u16string>& paths) const override;
  void GetOdometerNames(std::vector<std::u16string>& names) const override;
  void GetOdometerRecords(const std::u16string& name, std::vector<OdometerRecord>& records) const override;
  bool GetOdometerSpan(const std::u16string& name, uint32_t& firstWord, uint32_t& lastWord, float& firstValue,
                       float& lastValue) const override;
  void GetEvents(std::vector<std::pair<uint64_t, std::u16string>>& events) const override;
  const std::map<std::string, float>* GetSessionFloatValues() const override;
  std::u16string DeviceDescription() const override;

  // The current session's 96-byte track record; null without a current session.
  virtual const TrackRecord* GetTrackRecord() const;
  // Chains every lap's start to the previous lap's end, from the time-range start.
  virtual void LinkLapTimes();

  // Time axis.
  ParserTimeRange GetTimeRange();
  // Moves every stored time by offset - start (modulo 2^64); the last lap ends at lastEnd.
  void ShiftTimes(uint64_t start, uint64_t offset, uint64_t lastEnd);

  // Sessions and laps: created on demand, numbered by the caller.
  SRkLap* GetOrCreateLap(int32_t sessionNumber, int32_t lapNumber);
  void SetVehicleName(const std::string& text);
  void SetRacerName(const std::string& text);
  void SetTrackName(const std::string& text);
  void SetSessionTypeName(const std::string& text);
  void SetChampionshipName(const std::string& text);
  void SetNoteText(const std::string& text);
  void SetHardwareNameText(const std::string& text);
  void SetRaceModeText(const std::string& text);
  void SetVetText(const std::string& text);
  void SetPrfdText(const std::string& text);
  void SetTrackTypeText(const std::string& text);
  // Reads kTrackRecordSize bytes.
  void SetTrackRecord(const uint8_t* record);
  void SetStartDateTime(const std::tm& dateTime);
  void SetSessionValue(const std::string& name, float value);
  void SetSessionFloatValue(const std::u16string& name, float value);
  void SetSessionIntValue(const std::u16string& name, int32_t value);
  void SetSessionText(const std::u16string& name, const std::u16string& text);
  void SetSessionTextUtf8(const std::u16string& name, const std::string& text);
  SRkSession* GetCurrentSession() const { return currentSession_; }
  // The sessions as they stand, without refreshing their summaries.
  SessionMap& MutableSessions() { return sessions_; }
  SRkLap* GetLastLap() const { return lastLap_; }
  void SetLastLap(SRkLap* lap) { lastLap_ = lap; }

  // Drag-race corrections.
  void FixDragChannels();
  std::string SetDragRunInfo(const SDrkRunRecord* record);

  // GPS sources.
  IRkGpsTrace* PickGpsSource() const;
  GpsSourceMap& GpsSources() { return gpsSources_; }
  // Drops every source that holds no fix at all.
  void PurgeEmptyGpsSources();

  // What readers add while they parse.
  void AddChannel(std::unique_ptr<IRkChannel> channel);
  // Appends the channel under a name no listed channel has: a repeated name gets " dup n".
  void AddChannelUnique(std::unique_ptr<IRkChannel> channel);
  // Whoever takes the list may rename its channels.
  ChannelList& MutableChannels() {
    NoteChannelNamesChanged();
    return channels_;
  }
  void AddTempFile(const std::u16string& path);
  IdentMap& MutableSourceIdents() { return sourceIdents_; }
  IdentMap& MutableSlaveIdents() { return slaveIdents_; }
  std::vector<EcuRecord>& EcuRecords() { return ecuRecords_; }
  std::vector<std::string>& PdltTexts() { return pdltTexts_; }
  std::vector<std::string>& PdlgTexts() { return pdlgTexts_; }
  std::vector<PdrlRecord>& PdrlRecords() { return pdrlRecords_; }
  void AddEvent(uint64_t time, const std::string& textUtf8);
  void AddOdometerRecord(const std::u16string& name, const OdometerRecord& record);

  const std::u16string& GetWorkFolder() const { return workFolder_; }
  uint64_t GetTrackRecordValue() const { return trackRecordValue_; }
  const std::vector<std::pair<uint64_t, std::string>>& Events() const { return events_; }

 protected:
  SRkSession* EnsureCurrentSession();

 private:
  uint64_t trackRecordValue_ = 0;
  GpsSourceMap gpsSources_;
  std::tm dateTime_{};
  std::u16string workFolder_;
  std::u16string filePath_;
  std::string message_;
  ChannelList channels_;
  // The names of channels_ and the next " dup n" to try for each, kept while channels are only
  // added through AddChannelUnique (a file may hold thousands of one name); made again from the
  // list whenever it or a name has changed otherwise.
  std::unordered_set<std::string> channelNames_;
  std::unordered_map<std::string, uint64_t> lastDuplicate_;
  size_t namedChannels_ = 0;
  const IRkChannel* lastNamed_ = nullptr;
  void NoteChannelNamesChanged() { namedChannels_ = SIZE_MAX; }
  SessionMap sessions_;
  SRkLap* lastLap_ = nullptr;
  SRkSession* currentSession_ = nullptr;
  // A session a setter made before any lap; it enters the sessions map with its first lap.
  std::unique_ptr<SRkSession> pendingSession_;
  IdentMap sourceIdents_;
  IdentMap slaveIdents_;
  std::vector<EcuRecord> ecuRecords_;
  std::vector<std::string> pdltTexts_;
  std::vector<std::string> pdlgTexts_;
  std::vector<PdrlRecord> pdrlRecords_;
  std::vector<std::pair<uint64_t, std::string>> events_;
  std::vector<std::u16string> tempFiles_;
  std::map<std::u16string, std::vector<OdometerRecord>> odometers_;
};
