/*
 * Sets the contract between code that opens logger files and the readers that decode them.
 * ParsaFile does the decoding and reports through a ParseResult; the getters then give access to
 * what it stored. Channels and sessions are held by unique_ptr, so their containers are handed out
 * by reference and stay with the parser, while several other queries fill containers that the
 * caller supplies.
 */
#pragma once
// The interface every logger-file reader answers to.
#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/channels/rk_channel.h"
#include "core/parser/gps_trace.h"
#include "core/parser/sessions.h"

// What a parse answers: whether it succeeded and, when not, why.
struct ParseResult {
  // Starts as a failure, so a reader that returns early without setting it does not report
  // success.
  bool ok = false;
  std::u16string message;
};

using IdentRecord = std::array<uint8_t, 64>;
using IdentMap = std::map<uint32_t, std::vector<IdentRecord>>;
using OdometerRecord = std::array<uint8_t, 36>;
using ChannelList = std::vector<std::unique_ptr<IRkChannel>>;
using SessionMap = std::map<int32_t, std::unique_ptr<SRkSession>>;

class IRkParser {
 public:
  // Virtual so that a reader can be deleted through a pointer to this interface.
  virtual ~IRkParser() = default;

  virtual void ParsaFile(ParseResult& result) = 0;
  virtual void SetErrorText(const std::string& text) = 0;
  virtual const std::string& GetErrorText() const = 0;
  virtual const ChannelList& GetChannels() const = 0;
  // Refreshes every session's summary first.
  virtual const SessionMap& GetSessions() = 0;
  virtual const std::string& GetVehicleName() const = 0;
  virtual const std::string& GetTrackName() const = 0;
  virtual const std::string& GetRacerName() const = 0;
  virtual const std::string& GetChampionshipName() const = 0;
  virtual const std::string& GetSessionTypeName() const = 0;
  virtual const std::string& GetNoteText() const = 0;
  virtual const IdentMap& GetSourceIdents() const = 0;
  virtual const IdentMap& GetSlaveIdents() const = 0;
  virtual const std::tm& GetDateTime() const = 0;
  virtual const std::u16string& GetFilePath() const = 0;
  // A plain pointer that transfers no ownership: CParser holds its traces in the unique_ptrs of a
  // GpsSourceMap.
  virtual IRkGpsTrace* FindGpsSource(const std::string& name) const = 0;
  // The names go into a set, so equal names appear once and in sorted order.
  virtual void CollectGpsSourceNames(std::set<std::string>& names) const = 0;
  virtual void CopyTempFiles(std::vector<std::u16string>& paths) const = 0;
  virtual void GetOdometerNames(std::vector<std::u16string>& names) const = 0;
  virtual void GetOdometerRecords(const std::u16string& name, std::vector<OdometerRecord>& records) const = 0;
  virtual bool GetOdometerSpan(const std::u16string& name, uint32_t& firstWord, uint32_t& lastWord,
                               float& firstValue, float& lastValue) const = 0;
  virtual void GetEvents(std::vector<std::pair<uint64_t, std::u16string>>& events) const = 0;
  // Being a pointer, not a reference, the result can be null, and callers must allow for that.
  virtual const std::map<std::string, float>* GetSessionFloatValues() const = 0;
  virtual int GetFileType() const = 0;
  virtual std::u16string DeviceDescription() const = 0;
};
