/*
 * Fills, sums and checks the identification record as raw bytes, its multi-byte fields copied in
 * the host's byte order. The sum covers the body alone, so it must be set again after a body
 * change.
 */
#include "parsers/drk/parser/idn_record.h"

#include <algorithm>
#include <cstring>

#include "core/numeric/byte_sum.h"
#include "foundation/datetime/date_time.h"

namespace {
constexpr uint8_t kWaiverByte = 29;
// A mask, not a bit index: byte 29 values 2 and 3 waive the sum, 1 and 4 do not.
constexpr uint8_t kWaiverBit = 2;
}  // namespace

SIdnRecord& SIdnRecord::Init() {
  std::memset(bytes, 0, sizeof bytes);
  std::memcpy(bytes, "idn", 3);
  bytes[3] = 1;
  std::memcpy(bytes + 4, &kBodyLength, sizeof kBodyLength);
  // The sum reads the length field, so the length must be stored first.
  SetChecksum(ComputeChecksum());
  return *this;
}

uint16_t SIdnRecord::GetBodyLength() const {
  uint16_t length;
  std::memcpy(&length, bytes + 4, sizeof length);
  return length;
}

uint16_t SIdnRecord::ComputeChecksum() const {
  // A length field above 56 would sum bytes past the record.
  return ByteSum16(bytes + kBodyOffset, std::min<uint16_t>(GetBodyLength(), kBodyLength));
}

void SIdnRecord::SetChecksum(uint16_t value) {
  std::memcpy(bytes + 6, &value, sizeof value);
}

uint16_t SIdnRecord::GetChecksum() const {
  uint16_t value;
  std::memcpy(&value, bytes + 6, sizeof value);
  return value;
}

bool SIdnRecord::Validate() const {
  if (std::memcmp(bytes, "id", 2) != 0 || bytes[2] != 'n') return false;
  if (GetVersion() != 1 || GetBodyLength() != kBodyLength) return false;
  if (bytes[kWaiverByte] & kWaiverBit) return true;
  return ByteSum16(bytes + kBodyOffset, kBodyLength) == GetChecksum();
}

IdentRecord SIdnRecord::ToIdentRecord() const {
  IdentRecord out;
  // IdentRecord must have room for all 64 bytes.
  std::memcpy(out.data(), bytes, sizeof bytes);
  return out;
}

SIdnRecord MakeDrkIdnRecord(uint32_t deviceCode, uint32_t identification,
                            const std::u16string& hardwareText) {
  SIdnRecord record;
  record.Init();
  std::memcpy(record.bytes + 8, &deviceCode, sizeof deviceCode);
  std::memcpy(record.bytes + 12, &identification, sizeof identification);
  ParseDottedTriple(hardwareText, record.bytes + 20);
  // Init took its sum over a zero body, which the fields written since have made stale.
  record.SetChecksum(record.ComputeChecksum());
  return record;
}
