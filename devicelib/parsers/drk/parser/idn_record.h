#pragma once
// The 64-byte identification record of a logger device: tag "idn", version, body length and a
// 16-bit byte sum in front of a 56-byte body. Records are plain values.
#include <cstdint>
#include <string>

#include "core/parser/rk_parser.h"

struct SIdnRecord {
  static constexpr size_t kBodyOffset = 8;
  static constexpr uint16_t kBodyLength = 56;

  uint8_t bytes[64];

  // All zero but the tag, version 1, body length 56 and the (zero) checksum.
  SIdnRecord& Init();
  // The byte sum of the body over its length field, never beyond the record's own 56 bytes.
  uint16_t ComputeChecksum() const;
  void SetChecksum(uint16_t value);
  uint16_t GetChecksum() const;
  uint8_t GetVersion() const { return bytes[3]; }
  uint16_t GetBodyLength() const;
  // Tag, version and length, then the checksum unless byte 29 waives it.
  bool Validate() const;

  IdentRecord ToIdentRecord() const;
};
static_assert(sizeof(SIdnRecord) == 64);

// The record a ".drk" import files for its device: the device code, the identification value
// and the hardware text read as a dotted triple, with its checksum.
SIdnRecord MakeDrkIdnRecord(uint32_t deviceCode, uint32_t identification, const std::u16string& hardwareText);
