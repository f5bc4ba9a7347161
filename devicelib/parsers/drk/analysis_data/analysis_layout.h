#pragma once
// Sizes and offsets of the version-500 analysis data ("ANALYSIS.DAA", the logger's memory
// image) and of the converted file ("ANALYSIS.DRA") that the loader reads the samples from.
#include <cstddef>
#include <cstdint>

namespace analysis {

constexpr size_t kPageSize = 65536;
// The decoder walks 16 pages; a 17th page of look-ahead lets the end-run test see past the
// window and is carried to the start of the next window.
constexpr size_t kWindowPages = 16;
constexpr size_t kWindowBytes = kWindowPages * kPageSize;
constexpr size_t kWindowBufferBytes = kWindowBytes + kPageSize;
// At most 32 MiB of image are read.
constexpr uint32_t kPageLimit = 512;
// The end of the recorded data: more than this many 0xFFFF words in a row.
constexpr uint32_t kEndRunLength = 255;
constexpr uint32_t kEndRunWindowWords = 4096;

// Stream starts: the current layout and the layout of images up to version 1.2.x.
constexpr uint64_t kStreamStart = 0x10000;
constexpr uint64_t kOldStreamStart = 0x6000;
constexpr uint32_t kFirstCurrentVersion = 0x010300;
constexpr size_t kOldLapDurations = 0x2000;
constexpr size_t kOldLapCount = 255;

// Configuration page.
constexpr size_t kIdentificationArea = 0x8000;
constexpr size_t kIdentificationSize = 128;
constexpr size_t kDeviceCode = 0x8004;
constexpr size_t kSecondIdentificationWord = 0x8080;
constexpr size_t kConfigurationWord = 0xC0;
constexpr size_t kHeaderBlockRead = 200;
constexpr size_t kHeaderBlockArea = 212;
constexpr size_t kExtraCodeTable = 7696;
constexpr size_t kExtraCodeTableRead = 256;
constexpr size_t kSequenceArea = 5000;
constexpr size_t kSourceChannelRecord = 60;
constexpr size_t kFixedRecordsArea = 24 * kSourceChannelRecord;
constexpr size_t kExtraRecordsArea = 64 * kSourceChannelRecord;
constexpr size_t kBlockFArea = 192;

// Slots: 24 fixed ones, extra slots from 32 (64 of them carry channels, on loggers of family 7).
constexpr int kFixedSlots = 24;
constexpr int kFirstExtraSlot = 32;
constexpr int kExtraChannelSlots = 64;
constexpr int kLastSampleSlot = 249;
constexpr int kSlotTableSize = 256;
constexpr int kMostChannels = kFixedSlots + kExtraChannelSlots;
inline bool IsSampleSlot(int slot) {
  return slot < kFixedSlots || (slot >= kFirstExtraSlot && slot <= kLastSampleSlot);
}

// Lap entries: 1023 are filled, the 1024th is reused once they are.
constexpr uint32_t kLapEntries = 1024;
constexpr uint32_t kFilledLapEntries = 1023;
constexpr uint32_t kSplits = 10;
constexpr size_t kSkipListSize = 2000;
constexpr uint32_t kItemSkipCap = 32000;

// "ANALYSIS.DRA".
namespace dra {
constexpr size_t kHeaderSize = 160;
constexpr size_t kSessionBlockSize = 1004;
constexpr size_t kTextBlockSize = 360;
constexpr size_t kChampionshipBlockSize = 664;
constexpr size_t kFrontSize = kHeaderSize + kSessionBlockSize + kTextBlockSize + kChampionshipBlockSize;
constexpr size_t kChannelRecordSize = 672;
constexpr size_t kSensorRecordSize = 356;
constexpr size_t kLapRecordSize = 140;
constexpr size_t kLapExtraSize = 124;
constexpr size_t kSessionAt = kHeaderSize;

namespace header {
constexpr size_t kDateTime = 44;
constexpr size_t kLength = 84;
constexpr size_t kDuration = 88;
constexpr size_t kSamplesTimes4 = 92;
constexpr size_t kChannels = 96;
constexpr size_t kLaps = 98;
constexpr size_t kSampleBytes = 124;
}  // namespace header

namespace lap {
constexpr size_t kStart = 0;
constexpr size_t kDuration = 4;
constexpr size_t kNumber = 16;
constexpr size_t kSamples = 36;
constexpr size_t kType = 40;
constexpr size_t kFlags = 42;
constexpr size_t kCounter = 44;
constexpr size_t kField88 = 88;
constexpr size_t kValid = 118;
}  // namespace lap

// Where the samples start: behind the header, the blocks and the channel and lap records. The
// writer and the loader both take it from here.
inline uint64_t SampleStart(uint64_t channels, uint64_t laps) {
  return kFrontSize + (kChannelRecordSize + kSensorRecordSize) * channels +
         (kLapRecordSize + kLapExtraSize) * laps;
}
}  // namespace dra

}  // namespace analysis
