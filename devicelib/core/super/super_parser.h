#pragma once
// Lays a file's parsers one after another on one time axis that starts at 0, groups their
// float channels by name and numbers their sessions from 1.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/super/super_channel.h"

class CParser;
class IRkParser;
struct SRkSession;

struct SSuperParserEntry {
  double key = 0;
  uint64_t start = 0;     // earliest time before the shift
  uint64_t offset = 0;    // start on the common axis
  uint64_t duration = 0;  // window on the common axis
  uint16_t gpsWeek = 0;
  uint32_t gpsTowMs = 0;
  CParser* parser = nullptr;  // not owned
};

class CSuperParser {
 public:
  CSuperParser() = default;
  virtual ~CSuperParser() = default;
  CSuperParser(const CSuperParser&) = delete;
  CSuperParser& operator=(const CSuperParser&) = delete;

  // False when none of the given objects is a parser.
  bool Init(const std::map<double, IRkParser*>& parsers);
  void AddParsers(const std::map<double, IRkParser*>& parsers);

  // Refreshes every session's lap summary first.
  const std::map<int32_t, SRkSession*>& GetSessions();
  const std::map<double, SSuperParserEntry>& GetEntries() const { return entries_; }
  const std::vector<std::unique_ptr<CSuperChannel>>& GetChannels() const { return channels_; }

 private:
  std::map<double, SSuperParserEntry> entries_;
  std::vector<std::unique_ptr<CSuperChannel>> channels_;
  std::map<int32_t, SRkSession*> sessions_;
};
