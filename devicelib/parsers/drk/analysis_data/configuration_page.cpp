// Opening the analysis data, its configuration page (the layout of its blocks by device code),
// the lap-scan set-up and the channel table of the converted file.
#include <algorithm>
#include <cstring>
#include <new>

#include "parsers/drk/analysis_data/analysis_converter.h"
#include "parsers/drk/loader/drk_layout.h"

using namespace analysis;

namespace {

// A byte range within the 64 KiB configuration page. CopyBlock copies it whole, so offset + length
// must stay inside the page and length inside the destination.
struct BlockSpan {
  int32_t offset;
  int32_t length;
};

// {layout kind, blocks A to F}; an offset of -1 marks a block the layout lacks.
struct LayoutDescriptor {
  int32_t kind;
  BlockSpan blocks[6];
};

constexpr BlockSpan kAbsent{-1, 0};
// Blocks A and B overlap in each row: bytes 200 to 211 go into both copies. Only kind 7 has blocks
// D to F; its B ends at 2200, which leaves room for D at 2208, where the other rows let B run to
// 5200.
constexpr LayoutDescriptor kLayouts[] = {
    {3, {{0, 212}, {200, 5000}, {6144, 1440}, kAbsent, kAbsent, kAbsent}},
    {5, {{0, 212}, {200, 5000}, {6144, 1440}, kAbsent, kAbsent, kAbsent}},
    {10, {{0, 212}, {200, 5000}, {6144, 1440}, kAbsent, kAbsent, kAbsent}},
    {9, {{0, 212}, {200, 5000}, {6144, 1440}, kAbsent, kAbsent, kAbsent}},
    {7, {{0, 212}, {200, 2000}, {6144, 1440}, {2208, 3840}, {7696, 192}, {7952, 192}}},
};

// Several device codes share one kind. A code not listed gives 3, and so does the 0 that is read
// when the file is too short to hold the code.
int LayoutKindOf(uint32_t deviceCode) {
  switch (deviceCode) {
    case 21:
    case 33:
      return 4;
    case 22:
    case 23:
    case 44:
      return 9;
    case 24:
    case 25:
    case 41:
    case 43:
    case 46:
    case 10001:
    case 10002:
      return 10;
    case 26:
    case 30:
    case 31:
    case 32:
    case 48:
    case 81:
    case 82:
    case 83:
    case 9999:
      return -1;
    case 27:
    case 28:
    case 29:
    case 34:
    case 35:
    case 36:
      return 6;
    case 37:
    case 38:
    case 42:
    case 49:
    case 50:
      return 7;
    default:
      return 3;
  }
}

// Kinds without a descriptor of their own (4, 6, -1) take the first one.
const LayoutDescriptor& DescriptorOf(int kind) {
  for (const LayoutDescriptor& d : kLayouts) {
    if (d.kind == kind) return d;
  }
  return kLayouts[0];
}

void CopyBlock(const std::vector<uint8_t>& page, const BlockSpan& block, uint8_t* into) {
  // An absent block leaves the destination as it was, so without a block E the extra codes read by
  // OpenAnalysisData stay in use.
  if (block.offset < 0) return;
  std::memcpy(into, page.data() + block.offset, static_cast<size_t>(block.length));
}

}  // namespace

// The file names are appended directly, so workFolder must already end with its separator.
CDRKvers500::CDRKvers500(std::string workFolder)
    : daaPath_(workFolder + "ANALYSIS.DAA"), draPath_(workFolder + "ANALYSIS.DRA"), items_(kLapEntries) {
  slotChannel_.fill(-1);
}

CDRKvers500::~CDRKvers500() {
  FreeAnalysisData();
}

// Opens the file just long enough to count the channels, then sets up the buffers;
// LoadConfigurationPage opens it again for the rest of the conversion. The code is 1003 when the
// file cannot be opened, 1001 when no slot is in use and 1002 when memory runs out.
bool CDRKvers500::OpenAnalysisData(int& code, int extraSlots) {
  if (!daa_.OpenForReading(daaPath_)) {
    code = 1003;
    return false;
  }
  headerBlock_.fill(0);
  extraCodes_.fill(0);
  daa_.ReadAt(0, headerBlock_.data(), kHeaderBlockRead);
  daa_.ReadAt(kExtraCodeTable, extraCodes_.data(), kExtraCodeTableRead);
  daa_.Close();
  extraSlots_ = std::clamp(extraSlots, 0, kExtraChannelSlots);
  // Each nonzero code byte counts as one channel. This is an upper limit: BuildConvertedChannels
  // later leaves out some fixed slots and shrinks channels_ to what it used.
  channelCount_ = static_cast<int>(std::count_if(headerBlock_.begin(), headerBlock_.begin() + kFixedSlots,
                                                 [](uint8_t b) { return b != 0; }) +
                                   std::count_if(extraCodes_.begin(), extraCodes_.begin() + extraSlots_,
                                                 [](uint8_t b) { return b != 0; }));
  if (channelCount_ == 0) {
    code = 1001;
    return false;
  }
  try {
    // Filled before it is read: the walk reads or erases every page the decoder reaches.
    window_.reset(new uint8_t[kWindowBufferBytes]);
    channels_.resize(static_cast<size_t>(channelCount_));
    // Records are indexed by slot number, 0 to 95, so this takes 96 * 672 = 64512 bytes. Slots 24
    // to 31 have no source record and stay zero.
    slotRecords_.assign(static_cast<size_t>(kFirstExtraSlot + kExtraChannelSlots) * dra::kChannelRecordSize,
                        0);
  } catch (const std::bad_alloc&) {
    FreeAnalysisData();
    code = 1002;
    return false;
  }
  return true;
}

// Leaves the file open for the lap durations and the walks. There is no result; the caller finds
// out about a failed open through IsOpen.
void CDRKvers500::LoadConfigurationPage() {
  if (!daa_.IsOpen() && !daa_.OpenForReading(daaPath_)) return;
  // What the file lacks of the page reads as zeros.
  std::vector<uint8_t> page;
  try {
    page.assign(kPageSize, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  daa_.ReadAt(0, page.data(), kPageSize);
  std::memcpy(identification_.data(), page.data() + kIdentificationArea, kIdentificationSize);
  secondIdentificationWord_ = drk::Load<uint32_t>(page.data(), kSecondIdentificationWord);
  deviceCode_ = drk::Load<uint32_t>(page.data(), kDeviceCode);
  layoutKind_ = LayoutKindOf(deviceCode_);
  const LayoutDescriptor& layout = DescriptorOf(layoutKind_);
  // Replaces the 200 bytes read at opening with the full 212 of block A.
  CopyBlock(page, layout.blocks[0], headerBlock_.data());
  configurationWord_ = drk::Load<uint32_t>(page.data(), kConfigurationWord);
  CopyBlock(page, layout.blocks[1], sequence_.data());
  CopyBlock(page, layout.blocks[2], fixedRecords_.data());
  CopyBlock(page, layout.blocks[4], extraCodes_.data());
  CopyBlock(page, layout.blocks[3], extraRecords_.data());
  CopyBlock(page, layout.blocks[5], blockF_.data());
}

// Needs the sequence and configuration word from LoadConfigurationPage, and must run before the
// first walk, which begins at the streamStart_ chosen here. The family decides how much of the
// sequence is used and whether extra slots count towards lapFrequency_.
void CDRKvers500::PrepareLapScan(int family) {
  family_ = family;
  pageCounter_ = 0;
  oldLayout_ = false;
  const auto counts = [&](size_t length, bool extras) {
    return static_cast<uint16_t>(std::count_if(sequence_.begin(), sequence_.begin() + length, [&](uint8_t s) {
      return s < kFixedSlots || (extras && s >= kFirstExtraSlot && s <= kLastSampleSlot);
    }));
  };
  if (family == 5 || family == 9 || family == 10) {
    sequenceLength_ = 500;
    lapFrequency_ = counts(500, false);
  } else if (family == 7) {
    sequenceLength_ = 1000;
    lapFrequency_ = counts(1000, true);
  } else {
    // A fixed slot anywhere from entry 4000 on makes the sequence 5000 long. Otherwise it is 4000,
    // and counting over 5000 entries still gives the right number because the tail adds nothing.
    const bool beyond4000 =
        std::any_of(sequence_.begin() + 4000, sequence_.end(), [](uint8_t s) { return s < kFixedSlots; });
    sequenceLength_ = beyond4000 ? 5000 : 4000;
    lapFrequency_ = counts(5000, false);
  }
  // From each position, the next entry (cyclically) that is a sample slot; -1 without any.
  nextSampleEntry_.assign(sequenceLength_, -1);
  int32_t next = -1;
  // The second pass carries the result around the end. With four entries and a sample slot only at
  // 1, the first pass sets entries 1 and 0 to 1 but leaves 3 and 2 at -1; the second sets those to
  // 1 as well. A sample slot points to itself.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t i = sequenceLength_; i-- > 0;) {
      if (IsSampleSlot(sequence_[i])) next = static_cast<int32_t>(i);
      nextSampleEntry_[i] = next;
    }
  }
  BuildSequenceTurn();
  // Bytes 1, 2 and 3 of the word are the version's three numbers.
  const uint32_t w = configurationWord_;
  // The three numbers are packed so that they compare in order: 1, 2, 9 gives 0x010209, which is
  // below 0x010300 and selects the old layout.
  const uint32_t version = ((w >> 8) & 0xFF) << 16 | ((w >> 16) & 0xFF) << 8 | ((w >> 24) & 0xFF);
  for (AnalysisItem& item : items_) item = AnalysisItem{};
  if (version < kFirstCurrentVersion) {
    oldLayout_ = true;
    streamStart_ = kOldStreamStart;
    // Zeroed first, so durations that the file is too short to hold read as 0.
    uint8_t durations[kOldLapCount * 4] = {};
    if (daa_.IsOpen()) daa_.ReadAt(kOldLapDurations, durations, sizeof durations);
    for (size_t k = 0; k < kOldLapCount; ++k) {
      items_[k].durationMs = drk::Load<uint32_t>(durations, 4 * k);
      items_[k].lapNumber = static_cast<int16_t>(k + 1);
    }
  } else {
    streamStart_ = kStreamStart;
  }
}

// The clamp gives 32 to 96 slots; 32 means that no extra slot is filled.
void CDRKvers500::BuildChannelTable(int slotCount) {
  slotCount_ = std::clamp(slotCount, kFirstExtraSlot, kFirstExtraSlot + kExtraChannelSlots);
  const auto fill = [&](int slot, const uint8_t* source, uint8_t code, uint8_t byte72, uint8_t byte666) {
    uint8_t* r = slotRecords_.data() + static_cast<size_t>(slot) * dra::kChannelRecordSize;
    std::fill(r, r + dra::kChannelRecordSize, 0);
    std::memcpy(r, source, 30);  // name and unit
    // The rest of the 60-byte source record: two bytes at 30, four each at 32 and 36, and twenty
    // from 40 to 59.
    drk::Store<int16_t>(r, 66, drk::Load<int16_t>(source, 30));
    drk::Store<int32_t>(r, 80, drk::Load<int32_t>(source, 32));
    drk::Store<int32_t>(r, 84, drk::Load<int32_t>(source, 36));
    std::memcpy(r + 96, source + 40, 20);
    drk::Store<int32_t>(r, 32, code != 0 ? 1 : 0);
    drk::Store<int16_t>(r, 70, code);
    drk::Store<int16_t>(r, 72, byte72);
    drk::Store<int16_t>(r, 666, byte666);
  };
  for (int t = 0; t < kFixedSlots; ++t) {
    // The header block starts with three tables of 24 bytes, one byte per slot in each. Slot 5
    // takes its code from byte 5, byte72 from 53 and byte666 from 29.
    fill(t, fixedRecords_.data() + t * kSourceChannelRecord, headerBlock_[static_cast<size_t>(t)],
         headerBlock_[static_cast<size_t>(t + 48)], headerBlock_[static_cast<size_t>(t + 24)]);
  }
  for (int i = kFirstExtraSlot; i < slotCount_; ++i) {
    const size_t e = static_cast<size_t>(i - kFirstExtraSlot);
    // The extra codes are laid out the same way in tables of 64: slot 33 has e = 1 and takes bytes
    // 1, 129 and 65.
    fill(i, extraRecords_.data() + e * kSourceChannelRecord, extraCodes_[e], extraCodes_[e + 128],
         extraCodes_[e + 64]);
  }
}

// Runs after the first walk, whose sample counts it copies, and after BuildChannelTable, whose
// records it takes. Fixed slots come first, then extra ones, and a channel has the same index in
// channels_, channelRecords_ and slotChannel_.
void CDRKvers500::BuildConvertedChannels() {
  flagByte_ = static_cast<uint8_t>((headerBlock_[73] ? 1 : 0) | (headerBlock_[74] ? 2 : 0) |
                                   (headerBlock_[146] ? 4 : 0) | (headerBlock_[72] ? 0x80 : 0));
  slotChannel_.fill(-1);
  channelRecords_.clear();
  size_t used = 0;
  totalSamples_ = 0;
  const auto add = [&](int slot) {
    if (used >= channels_.size()) return;
    ChannelOut& c = channels_[used];
    c.slot = slot;
    c.samples = slotSamples_[static_cast<size_t>(slot)];
    c.written = 0;
    const uint8_t* source = SlotRecord(slot);
    channelRecords_.insert(channelRecords_.end(), source, source + dra::kChannelRecordSize);
    // Taken only after the insert, which may move the vector's storage.
    uint8_t* r = channelRecords_.data() + used * dra::kChannelRecordSize;
    drk::Store<uint32_t>(r, 76, c.samples);
    drk::Store<float>(r, 136, 1.0f);
    drk::Store<float>(r, 140, 0.0f);
    drk::Store<int32_t>(r, 664, slot);
    slotChannel_[static_cast<size_t>(slot)] = static_cast<int16_t>(used);
    totalSamples_ += c.samples;
    ++used;
  };
  // A fixed slot with the second further byte 10 is no channel.
  for (int t = 0; t < kFixedSlots; ++t) {
    if (headerBlock_[static_cast<size_t>(t)] != 0 && headerBlock_[static_cast<size_t>(t + 48)] != 10) add(t);
  }
  for (int i = kFirstExtraSlot; i < slotCount_; ++i) {
    if (extraCodes_[static_cast<size_t>(i - kFirstExtraSlot)] != 0) add(i);
  }
  // BuildDraHeader sizes the front of the converted file from channels_.size(), so entries that
  // were counted but not used must go.
  channels_.resize(used);
}

// The first 0 ends the list: with 120, 0, 300 only 120 is found. An endCount of 0 therefore never
// matches.
bool CDRKvers500::Skipped(int32_t endCount) const {
  for (int32_t entry : skipList_) {
    if (entry == 0) return false;
    if (entry == endCount) return true;
  }
  return false;
}

// Called on failures, after a finished conversion and by the destructor, so it must stand being
// repeated. samples_ may point into the loader's block, so it is only cleared, while ownSamples_
// frees its own memory.
void CDRKvers500::FreeAnalysisData() {
  daa_.Close();
  dra_.Close();
  window_.reset();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(front_);
  ownSamples_.reset();
  samples_ = nullptr;
  // With 0 here ReadPage copies nothing into the converted file.
  imageAt_ = 0;
  reader_.window = {};
}
