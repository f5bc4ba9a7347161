#pragma once
// The ".drk" file's records: sizes, the header offsets several steps read, and little-endian
// field access on byte buffers (records are packed, so fields are often unaligned).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace drk {

constexpr size_t kHeaderSize = 150;
constexpr size_t kSessionBlockSize = 874;
constexpr size_t kTextBlockSize = 360;
constexpr size_t kChampionshipBlockSize = 664;
constexpr size_t kDeviceBlockSize = 128;
constexpr size_t kGroupHeaderSize = 32;
constexpr size_t kMeasureSize = 668;
constexpr size_t kSensorSize = 356;
constexpr size_t kOldMeasureSize = 98;
constexpr size_t kLapSize = 134;
constexpr size_t kLapExtraSize = 122;
constexpr size_t kLapDistanceSize = 16;
constexpr size_t kRunSize = 4096;
constexpr size_t kRunSummarySize = 28;
constexpr size_t kExtraRecordSize = 64;

// A float block beyond LargestFloatBlock of the file's length is refused as a failed
// allocation: only a damaged header asks for it. A recorded sample takes 4 bytes there against
// 2 in the file (4 in versions 100 to 320), and math measures add their own, so a file may ask
// for 8 times its length; a short one for 512 MiB whatever its length; none for more than the
// header's 32-bit field holds.
constexpr uint64_t kFloatBlockAnyFileMayAskFor = uint64_t{512} << 20;
constexpr uint64_t kFloatBlockBytesPerFileByte = 8;
constexpr uint64_t kLargestFloatBlockField = 0xFFFFFFFCu;
constexpr uint64_t LargestFloatBlock(uint64_t fileBytes) {
  const uint64_t ofFile = fileBytes > kLargestFloatBlockField / kFloatBlockBytesPerFileByte
                              ? kLargestFloatBlockField
                              : fileBytes * kFloatBlockBytesPerFileByte;
  return ofFile < kFloatBlockAnyFileMayAskFor ? kFloatBlockAnyFileMayAskFor : ofFile;
}

constexpr uint16_t kSignature = 0x4452;
constexpr uint32_t kLapTimeSentinel = 0xCB3434CB;

// Header offsets.
namespace header {
constexpr size_t kSignature = 0;
constexpr size_t kVersion = 2;
constexpr size_t kDateTime = 44;
constexpr size_t kStoredLength = 84;
constexpr size_t kDuration = 88;
constexpr size_t kFloatSize = 92;
constexpr size_t kMeasureCount = 96;
constexpr size_t kLapCount = 98;
constexpr size_t kStoredCount = 100;
constexpr size_t kMathCount = 102;
constexpr size_t kReferenceSpeed = 118;
constexpr size_t kFamily = 120;
constexpr size_t kRawSize = 121;
constexpr size_t kBestLap = 125;
constexpr size_t kBestLapTime = 127;
constexpr size_t kHardwareMinor = 136;
constexpr size_t kHardwareMajor = 137;
constexpr size_t kFirmware = 138;
constexpr size_t kHardwarePatch = 142;
constexpr size_t kBestLapRun = 147;
}  // namespace header

// Session block offsets.
namespace session {
constexpr size_t kTailOffset = 0;
constexpr size_t kDragDeviceCode = 12;
constexpr size_t kRunCount = 18;
constexpr size_t kExtraCount = 22;
constexpr size_t kLetterCodeFlag = 40;
}  // namespace session

// Measure record offsets.
namespace measure {
constexpr size_t kName = 0;
constexpr size_t kNameSize = 20;
constexpr size_t kUnit = 20;
constexpr size_t kUnitSize = 10;
constexpr size_t kWord30 = 30;
constexpr size_t kWord34 = 34;
constexpr size_t kWord38 = 38;
constexpr size_t kWord42 = 42;
constexpr size_t kFilterFlags = 62;
constexpr size_t kSensorCode = 64;
constexpr size_t kKind = 68;
constexpr size_t kRateCode = 70;
constexpr size_t kSampleCount = 72;
constexpr size_t kWordA = 76;
constexpr size_t kWordB = 80;
constexpr size_t kWord84 = 84;
constexpr size_t kWord88 = 88;
constexpr size_t kParameters = 92;
constexpr size_t kScale = 132;
constexpr size_t kOffset = 136;
constexpr size_t kFormula = 140;
constexpr size_t kSecondText = 396;
constexpr size_t kTextSize = 256;
constexpr size_t kWord652 = 652;
constexpr size_t kCurrentMath = 656;
constexpr size_t kByte660 = 660;
constexpr size_t kGpsMark = 661;
constexpr size_t kMathKind = 662;
constexpr size_t kKeepRateWords = 664;
}  // namespace measure

// Sensor record offsets.
namespace sensor {
constexpr size_t kLetterCode = 100;
constexpr size_t kLetterCode2 = 104;
constexpr size_t kNegate = 108;
constexpr size_t kBitList = 111;
constexpr size_t kWholeNumbers = 112;
constexpr size_t kByte113 = 113;
constexpr size_t kOwnFormat = 114;
}  // namespace sensor

// Lap record offsets.
namespace lap {
constexpr size_t kStart = 0;
constexpr size_t kDuration = 4;
constexpr size_t kNumber = 16;
constexpr size_t kSamples = 34;
constexpr size_t kRun = 83;
constexpr size_t kField114 = 114;
constexpr size_t kTrueLapTime = 118;
}  // namespace lap

template <typename T>
T Load(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <typename T>
void Store(uint8_t* bytes, size_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

// The plain 32-bit sum of the bytes, taken unsigned; a null buffer gives 0.
uint32_t DrkByteSum(const uint8_t* bytes, size_t length);

}  // namespace drk
