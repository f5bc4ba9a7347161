#pragma once
// CDRKvers500: turns the analysis data of a version-500 ".drk" file, copied to "ANALYSIS.DAA"
// in the open's work folder, into "ANALYSIS.DRA" there: a DRK-style header, channel and lap
// records and one region of 16-bit samples per channel, followed by the image itself.
//
// The image is a run of 64 KiB pages: a configuration page, then a stream of two-byte pairs
// (samples routed to channel slots by a sequence table, lap and event items with running byte
// sums) that ends where more than 255 words 0xFFFF follow each other. The stream is walked
// twice in 1 MiB windows: pass 1 indexes the laps and counts the samples per slot, pass 2
// puts the samples of each channel into its region of the converted file's sample part, which
// is built in memory and written whole.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parsers/drk/analysis_data/analysis_layout.h"
#include "parsers/drk/analysis_data/analysis_work_file.h"
#include "parsers/drk/math/sample_routines.h"

// One lap or event entry of the stream (a lap record of the converted file).
struct AnalysisItem {
  uint32_t startMs = 0;
  uint32_t durationMs = 0;
  int16_t lapNumber = 0;
  uint32_t samples = 0;
  uint8_t kind = 0;
  uint16_t flags = 0;
  uint16_t counter = 0;
  uint16_t skipCount = 0;
  uint8_t lastHeaderByte = 0;
  std::array<uint8_t, analysis::kSplits> splitKind{};
  std::array<uint32_t, analysis::kSplits> splitTime{};
};

// The local date and time written into the converted file's header.
using AnalysisClock = std::function<tm()>;

class CDRKvers500 {
 public:
  // workFolder: a native path ending with '/'.
  explicit CDRKvers500(std::string workFolder);
  ~CDRKvers500();
  CDRKvers500(const CDRKvers500&) = delete;
  CDRKvers500& operator=(const CDRKvers500&) = delete;

  void SetClock(AnalysisClock clock) { clock_ = std::move(clock); }
  // Where the loader wants the samples of the converted file: after a conversion the block holds
  // what the file holds from its sample start, as far as both go, and zeros behind. The samples
  // are decoded straight into it when it holds them all; it must outlive the conversion.
  void SetSampleBlock(int16_t* raw, size_t count) {
    sampleBlock_ = reinterpret_cast<uint8_t*>(raw);
    sampleBlockBytes_ = count * 2;
  }
  // The ".drk" measures' counts, one per converted channel in order: each channel's samples go
  // to its measure's place in the block (as many as both have, zeros behind), wherever its
  // region of the converted file lies. Without it the block takes the sample part as it is.
  void SetSampleLayout(std::vector<uint32_t> counts) { layout_ = std::move(counts); }

  // The whole conversion for the logger family code of the ".drk" header; code 0 on success,
  // else 1001 (no channel), 1002 (no memory), 1003 (a work file cannot be opened or created)
  // or 1004 (the converted file cannot be written).
  bool ConvertAnalysisCompanion(int family, int& code);
  // Whether this converter created "ANALYSIS.DRA" (and so who must remove it).
  bool CreatedDra() const { return draCreated_; }

  // The steps, public for the tests of each.
  bool OpenAnalysisData(int& code, int extraSlots);
  void LoadConfigurationPage();
  void PrepareLapScan(int family);
  void BuildChannelTable(int slotCount);
  void BuildConvertedChannels();
  // Decodes the pairs of the current window: -1 when the window is used up, else the position
  // where the stream ended.
  int DecodeWindow();
  void FreeAnalysisData();

  // What the steps found.
  int ChannelCount() const { return channelCount_; }
  int LayoutKind() const { return layoutKind_; }
  uint32_t DeviceCode() const { return deviceCode_; }
  uint32_t ConfigurationWord() const { return configurationWord_; }
  uint32_t SequenceLength() const { return sequenceLength_; }
  uint16_t LapFrequency() const { return lapFrequency_; }
  bool OldLayout() const { return oldLayout_; }
  uint64_t StreamStart() const { return streamStart_; }
  const uint8_t* HeaderBlock() const { return headerBlock_.data(); }
  const uint8_t* Sequence() const { return sequence_.data(); }
  const uint8_t* FixedRecords() const { return fixedRecords_.data(); }
  const uint8_t* ExtraRecords() const { return extraRecords_.data(); }
  const uint8_t* ExtraCodes() const { return extraCodes_.data(); }
  const uint8_t* BlockF() const { return blockF_.data(); }
  const uint8_t* SlotRecord(int slot) const {
    return slotRecords_.data() + slot * analysis::dra::kChannelRecordSize;
  }
  uint32_t LapCount() const { return lapCount_; }
  const AnalysisItem& Item(uint32_t i) const { return items_[i]; }
  uint32_t SlotSamples(int slot) const { return slotSamples_[static_cast<size_t>(slot)]; }
  uint32_t EndCounter() const { return endCounter_; }
  bool Skipped(int32_t endCount) const;

 private:
  // A converted channel: its region of the sample part (samples from sampleAt, as many as pass 1
  // counted) and the samples pass 2 has put there.
  struct ChannelOut {
    int slot = 0;
    uint32_t samples = 0;
    uint64_t sampleAt = 0;
    uint32_t written = 0;
  };

  // Pass state.
  void ResetScan();
  void StartPass(int pass);
  bool WalkStream();
  bool ReadPage(uint8_t* into, bool& last);
  static bool EndRunIn(const uint8_t* page);
  bool StoreSample();
  void TakePlainSamples(size_t run, uint8_t sum);
  void RouteSamples(const uint8_t* pairs, size_t count);
  void CountSamples(uint32_t& entry, size_t count);
  void PlaceSamples(uint32_t& entry, const uint8_t* pairs, size_t count);
  void PlaceWholeTurns(const uint8_t* pairs, size_t turns);
  void BuildSequenceTurn();
  void BuildChannelTurn();
  bool ZeroErasedWords();
  bool ContinueItemHeader();
  bool ContinueSkip();
  int EndItem();
  void CloseItem();
  void CloseFinalLap();
  void SkipBookkeeping();
  float ExpectedDuration(uint32_t samples) const;
  AnalysisItem& CurrentItem() { return items_[lapCount_]; }
  void ClearReusedEntry();

  // Output.
  void BuildDraHeader(int family);
  bool WriteDra();
  bool WriteImage(uint64_t copiedTo);

  std::string daaPath_;
  std::string draPath_;
  AnalysisWorkFile daa_;
  AnalysisWorkFile dra_;
  bool draCreated_ = false;
  AnalysisClock clock_;

  // Configuration.
  std::array<uint8_t, analysis::kHeaderBlockArea> headerBlock_{};
  std::array<uint8_t, analysis::kExtraCodeTableRead> extraCodes_{};
  std::array<uint8_t, analysis::kSequenceArea> sequence_{};
  std::array<uint8_t, analysis::kFixedRecordsArea> fixedRecords_{};
  std::array<uint8_t, analysis::kExtraRecordsArea> extraRecords_{};
  std::array<uint8_t, analysis::kBlockFArea> blockF_{};
  std::array<uint8_t, analysis::kIdentificationSize> identification_{};
  uint32_t secondIdentificationWord_ = 0;
  uint32_t configurationWord_ = 0;
  uint32_t deviceCode_ = 0;
  int layoutKind_ = 3;
  int family_ = 0;
  int extraSlots_ = 0;
  int channelCount_ = 0;
  int slotCount_ = 32;
  uint32_t sequenceLength_ = 4000;
  uint16_t lapFrequency_ = 0;
  std::vector<int32_t> nextSampleEntry_;
  // One turn of the sequence over its sample entries only: the sequence position of each, its
  // slot, and from each sequence position the turn entry a sample there goes to. Runs of
  // samples are routed by the turn, whole turns at once.
  std::vector<uint32_t> turnPosition_;
  std::vector<uint8_t> turnSlot_;
  std::vector<uint32_t> turnEntryAt_;
  std::array<uint32_t, analysis::kSlotTableSize> turnSlotSamples_{};
  std::vector<uint8_t> turnSlots_;
  uint32_t turnCounted_ = 0;
  // Pass 2: the channel of each turn entry (the channel count for none), each channel's
  // samples in a turn and its turn entries in order.
  std::vector<uint8_t> turnChannel_;
  std::vector<uint32_t> turnChannelSamples_;
  std::vector<uint32_t> channelEntries_;
  std::vector<uint32_t> channelEntriesAt_;
  bool oldLayout_ = false;
  uint64_t streamStart_ = analysis::kStreamStart;
  std::vector<uint8_t> slotRecords_;

  // Walk and decoder.
  std::unique_ptr<uint8_t[]> window_;
  AnalysisWordReader reader_;
  uint64_t readAt_ = 0;
  // Where the image goes in the converted file, once pass 2 copies it as it reads (0 before).
  uint64_t imageAt_ = 0;
  bool imageFailed_ = false;
  uint32_t pageCounter_ = 0;
  int pass_ = 1;
  bool inItem_ = false;
  bool splitMode_ = false;
  uint8_t splitMarker_ = 0;
  int splitIndex_ = -1;
  bool writeEnable_ = true;
  int headerStep_ = 0;
  int pendingSkip_ = 0;
  uint16_t lowWord_ = 0;
  uint32_t sequencePosition_ = 0;
  uint32_t sampleCount_ = 0;
  uint16_t lapCounter_ = 0;
  uint32_t markerKinds34_ = 0;
  uint32_t runningStart_ = 0;
  uint32_t lapCount_ = 0;
  std::vector<AnalysisItem> items_;
  std::array<int32_t, analysis::kSkipListSize> skipList_{};
  size_t skipNext_ = 0;
  uint32_t endCounter_ = 0;
  uint32_t itemSkips_ = 0;
  uint32_t totalSkips_ = 0;
  std::array<uint32_t, analysis::kSlotTableSize> slotSamples_{};
  std::array<int16_t, analysis::kSlotTableSize> slotChannel_{};

  // Converted channels, the converted file's front part and its sample part.
  std::vector<ChannelOut> channels_;
  std::vector<uint8_t> channelRecords_;
  uint64_t totalSamples_ = 0;
  uint8_t flagByte_ = 0;
  std::vector<uint8_t> front_;
  uint64_t dataStart_ = 0;
  uint64_t dataEnd_ = 0;
  uint8_t* sampleBlock_ = nullptr;
  size_t sampleBlockBytes_ = 0;
  std::vector<uint32_t> layout_;
  bool BlockLaidOutAsRegions() const;
  void CopyIntoLayout();
  std::unique_ptr<uint8_t[]> ownSamples_;
  uint8_t* samples_ = nullptr;
};
