/*
 * Implements IRkParser directly with fixed answers: ParsaFile reports success without reading
 * anything, the text and collection getters hand out members that stay empty, and the lookups find
 * nothing. It does not derive from CParser, so a caller holding it has a working interface pointer
 * but no parser base behind it. A static counter records destructions, so a test can see whether
 * an instance it gave away was deleted.
 */
#pragma once
// Answers to the parser interface without being a parser base, for the paths that must refuse it.
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/parser/parser.h"

class NotAParser : public IRkParser {
 public:
  void ParsaFile(ParseResult& result) override { result = {true, {}}; }
  // Drops the text, so GetErrorText stays empty whatever was set.
  void SetErrorText(const std::string&) override {}
  const std::string& GetErrorText() const override { return text_; }
  const ChannelList& GetChannels() const override { return channels_; }
  const SessionMap& GetSessions() override { return sessions_; }
  const std::string& GetVehicleName() const override { return text_; }
  const std::string& GetTrackName() const override { return text_; }
  const std::string& GetRacerName() const override { return text_; }
  const std::string& GetChampionshipName() const override { return text_; }
  const std::string& GetSessionTypeName() const override { return text_; }
  const std::string& GetNoteText() const override { return text_; }
  const IdentMap& GetSourceIdents() const override { return idents_; }
  const IdentMap& GetSlaveIdents() const override { return idents_; }
  const std::tm& GetDateTime() const override { return date_; }
  const std::u16string& GetFilePath() const override { return path_; }
  IRkGpsTrace* FindGpsSource(const std::string&) const override { return nullptr; }
  void CollectGpsSourceNames(std::set<std::string>&) const override {}
  void CopyTempFiles(std::vector<std::u16string>&) const override {}
  void GetOdometerNames(std::vector<std::u16string>&) const override {}
  void GetOdometerRecords(const std::u16string&, std::vector<OdometerRecord>&) const override {}
  // The false answer leaves the four outputs as the caller had them.
  bool GetOdometerSpan(const std::u16string&, uint32_t&, uint32_t&, float&, float&) const override {
    return false;
  }
  void GetEvents(std::vector<std::pair<uint64_t, std::u16string>>&) const override {}
  const std::map<std::string, float>* GetSessionFloatValues() const override { return nullptr; }
  int GetFileType() const override { return fileType_; }
  std::u16string DeviceDescription() const override { return {}; }

  // The default 9 is also what PlainParser answers, so the file type alone does not tell the two
  // apart.
  explicit NotAParser(int fileType = 9) : fileType_(fileType) {}
  ~NotAParser() override { ++destroyed; }
  // Shared by all instances and not reset here, so a test must zero it or compare with an earlier
  // count.
  static inline int destroyed = 0;

 private:
  std::string text_;
  ChannelList channels_;
  SessionMap sessions_;
  IdentMap idents_;
  // The braces zero the fields; without them GetDateTime would expose indeterminate values.
  std::tm date_{};
  std::u16string path_;
  int fileType_;
};
