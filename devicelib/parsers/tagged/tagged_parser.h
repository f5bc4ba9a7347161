#pragma once
// The reader of tagged logger files (".xrk", ".hrk", and the ".xrk" a compressed file inflates
// to). The whole file is read into memory, walked tag by tag, and what the tags hold goes into
// the parser base: sessions with laps and splits, texts, idents, events, odometers and GPS fixes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/parser/parser.h"
#include "os/whole_file.h"
#include "parsers/request/companion_texts.h"
#include "parsers/tagged/atom_tags.h"
#include "parsers/tagged/channels/deferred_stores.h"
#include "parsers/tagged/channels/packet_channel.h"
#include "parsers/tagged/lap_records.h"

class IGestInfoWIP;

// Lap records the lap handling turned away; diagnostics only.
struct SStatLap {
  std::vector<uint64_t> rejectedOffsets;   // outside the time window
  std::vector<uint64_t> malformedOffsets;  // a LAP tag of the wrong length
  uint32_t repeatedLaps = 0;
  uint32_t repeatedSplits = 0;
  uint32_t failedAllocations = 0;
};

// A debug tag request: where the payloads of one tag name go, and what was collected so far.
struct DebugTagRequest {
  std::string suffix;
  std::vector<uint8_t> bytes;
};

// An array or group definition. Members are kept by channel index with the sample size they had
// when the definition was read (0: not in the map then); a member whose channel a later
// configuration replaced is treated as absent but keeps its bytes.
struct SPacketGroup {
  uint16_t id = 0;
  uint16_t unit = 0;  // arrays: the time unit of the step between elements
  std::vector<uint16_t> members;
  std::vector<uint32_t> memberSizes;
  uint64_t total = 0;
};

// Fragments of one packet, by fragment number.
struct SFragmentAssembler {
  int32_t highest = -1;
  std::map<uint16_t, std::pair<const uint8_t*, uint32_t>> fragments;
  std::vector<uint8_t> rebuilt;
  uint32_t badData = 0;
};

class CParserVantor_2Gv4 : public CParser, public IExternalHelper, public SStatLap {
 public:
  // Reads the file at once; a file that cannot be read shows in ParsaFile. originalPath is the
  // path that was opened (companions lie next to it, debug tag files go beside it); empty for
  // the file itself.
  CParserVantor_2Gv4(IGestInfoWIP& sink, std::u16string workFolder, std::u16string filePath,
                     std::u16string originalPath = {});
  ~CParserVantor_2Gv4() override;

  void ParsaFile(ParseResult& result) override;
  int GetFileType() const override { return 2; }
  std::u16string DeviceDescription() const override;
  void LinkLapTimes() override;

  bool FoundTag(const SAtomTag& tag) override;
  uint32_t FoundUnknownData(const uint8_t* buffer, uint32_t length, uint32_t offset) override;

  // Replaces the debug tag requests: tag name -> suffix of the file beside the parsed one.
  void SetDebugTags(const std::map<std::string, std::string>& requests);
  // How the session texts of a ".drk" file beside the file are read; null: they are not.
  void SetCompanionTextsReader(CompanionTextsReader reader) { readCompanionTexts_ = reader; }
  // From this file length on the samples are stored behind the walk (deferred_stores.h); a
  // shorter file's fill a batch or two, which would not repay gathering them and the threads.
  void SetDeferredStoresFrom(uint32_t fileLength) { deferredStoresFrom_ = fileLength; }

  // Lap records, from LAP tags or lap packets.
  void HandleLapTagV3(const uint8_t* payload, uint32_t length);
  void HandleLapTagV2(const uint8_t* payload, uint32_t length);
  void GestioneLap2G(uint64_t position, uint32_t timeMs, const LapRecord& record);

  // The channel configuration.
  bool HandleConfigurationTag(const uint8_t* payload, uint32_t length);
  bool GeneraMappeSCanale(const std::vector<SAtomTag>& descriptors);
  void ParseArrayDefinitions(const std::vector<SAtomTag>& records);
  void ParseGroupDefinitions(const std::vector<SAtomTag>& records);
  void BuildConverters();
  const std::map<uint16_t, std::unique_ptr<CCanaleXRK>>& ChannelMap() const { return channelMap_; }
  const std::map<uint16_t, SPacketGroup>& ArrayMap() const { return arrayMap_; }
  const std::map<uint16_t, SPacketGroup>& GroupMap() const { return groupMap_; }
  const std::u16string& ErrorText() const { return errorText_; }

  // The file offset of a byte inside the file; 0 for bytes of a rebuilt packet.
  uint64_t PositionOf(const uint8_t* p) const;

  uint64_t RunningMaximum() const { return runningMax_; }
  uint32_t TagCount() const { return tagCount_; }
  uint32_t BadDataCount() const { return badData_; }
  const std::map<std::string, DebugTagRequest>& DebugTags() const { return debugTags_; }

 private:
  void Scan(ParseResult& result, bool& ok);
  void FinishContent();
  void AddClosingLap(uint64_t firstSampleTime);
  void RunCompanionStep();
  void SalvaTagDiDebugSePresenti();

  void FoundTagGps(const SAtomTag& tag);
  void FoundTagEvent(const uint8_t* payload, uint32_t length);
  void FoundTagOdometer(const uint8_t* payload, uint32_t length);
  void FoundTagNamedValue(const uint8_t* payload, uint32_t length);
  void FoundTagSpeedSensor(const uint8_t* payload, uint32_t length);
  void FoundTagPdrl(const uint8_t* payload, uint32_t length);
  void FoundTagTrack(const uint8_t* payload, uint32_t length);
  void CollectDebugTag(const SAtomTag& tag);
  void ReadSessionDateTime(const std::vector<SAtomTag>& tags);
  void EstraiIdents(const std::vector<SAtomTag>& tags, IdentMap& idents);

  void GestioneSplit(uint32_t timeMs, const LapRecord& record, SRkLap& lap);
  bool LapExists(int32_t session, int32_t key);
  void RemoveLap(int32_t session, int32_t key);

  // A packet at p; answers the bytes it took or kStopWalk.
  uint32_t HandlePacket(const uint8_t* p);
  uint32_t HandleSamplePacket(const uint8_t* p, const uint8_t* base, uint64_t length, bool top);
  uint32_t HandleMultiSamplePacket(const uint8_t* p, const uint8_t* base, uint64_t length, bool top);
  uint32_t HandleGroupPacket(const uint8_t* p, const uint8_t* base, uint64_t length, bool top);
  uint32_t HandleArrayPacket(const uint8_t* p, const uint8_t* base, uint64_t length, bool top);
  uint32_t HandleMemberPacket(const uint8_t* p, const uint8_t* base, uint64_t length, bool top,
                              const std::map<uint16_t, SPacketGroup>& definitions, bool isArray);
  uint32_t HandleFragmentPacket(const uint8_t* p, bool withLength);
  bool RebuildFragments(uint32_t kind, uint16_t id, SFragmentAssembler& assembler);
  uint32_t StopOnFullStore();
  // One packet's samples to the channel: behind the walk when the deferred stores take them,
  // else at once. Answers the store's result, or the one it is to give.
  int StoreSamples(CCanaleXRK& channel, uint64_t timeUs, uint32_t count, const uint8_t* bytes, bool single);
  bool TimeRejected(uint64_t t) const;
  CCanaleXRK* FindChannel(uint16_t index) const;
  void IndexChannels();
  // Hands the parsed channels to the parser base and frees the channel objects.
  void HandOverChannels();
  void RecordBadData(uint64_t position);
  // Once per packet: the silent sink, which always answers true, is not asked at all.
  bool ReportProgress(uint64_t offset) { return progressIgnored_ || ReportProgressToSink(offset); }
  bool ReportProgressToSink(uint64_t offset);
  uint64_t OffsetOf(const uint8_t* p) const { return static_cast<uint64_t>(p - fileStart_); }

  IGestInfoWIP& sink_;
  bool progressIgnored_ = false;
  std::u16string originalPath_;
  CompanionTextsReader readCompanionTexts_ = nullptr;
  os::FileBytes file_;
  const uint8_t* fileStart_ = nullptr;
  uint32_t fileLength_ = 0;
  uint32_t tagCount_ = 0;
  uint8_t lastSession_ = 0;
  uint16_t lastLapNumber_ = 0;
  uint64_t runningMax_ = 0;
  std::vector<SAtomTag> srcTags_;
  std::vector<SAtomTag> islvTags_;
  std::vector<SAtomTag> dateTimeTags_;
  std::vector<SAtomTag> enfTags_;
  uint32_t progressTask_ = kNoTask;
  std::map<std::string, DebugTagRequest> debugTags_;
  std::u16string errorText_;
  uint32_t badData_ = 0;
  std::map<uint16_t, std::unique_ptr<CCanaleXRK>> channelMap_;
  // channelMap_ by index, for the lookup of every packet; empty (the map answers) while the map
  // is being changed.
  std::vector<CCanaleXRK*> channelIndex_;
  std::map<uint16_t, SPacketGroup> arrayMap_;
  std::map<uint16_t, SPacketGroup> groupMap_;
  std::map<uint32_t, SFragmentAssembler> assemblers_;
  DeferredStores* deferred_ = nullptr;  // while ParsaFile walks the file
  uint32_t deferredStoresFrom_ = uint32_t{32} << 20;

  static constexpr uint32_t kNoTask = 0xFFFFFFFF;
};
