/*
 * Decodes raw lap records into LapRecord; the two layouts share their first 12 bytes and differ in
 * where the class and kind bytes follow.
 */
#include "parsers/tagged/lap_records.h"

#include <cstring>

namespace {

template <typename T>
T Read(const uint8_t* bytes, uint32_t offset) {
  // Copied because a field may lie at an unaligned address, where reading through a cast pointer
  // is undefined.
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The caller must supply classOffset + 2 bytes: 14 for V3, 26 for V2.
LapRecord ReadCommon(const uint8_t* bytes, uint32_t classOffset) {
  LapRecord record;
  record.session = bytes[0];
  record.split = bytes[1];
  record.lap = Read<uint16_t>(bytes, 2);
  record.lapTimeMs = Read<int32_t>(bytes, 4);
  record.splitTimeMs = Read<int32_t>(bytes, 8);
  record.lapClass = bytes[classOffset];
  record.kind = bytes[classOffset + 1];
  return record;
}

}  // namespace

LapRecord ReadLapRecordV3(const uint8_t* bytes) {
  return ReadCommon(bytes, 12);
}

LapRecord ReadLapRecordV2(const uint8_t* bytes) {
  return ReadCommon(bytes, 24);
}

uint32_t ReadLapLoggerTime(const uint8_t* bytes, uint32_t offset) {
  return Read<uint32_t>(bytes, offset);
}
