#pragma once
// The fields inside packet records (channels of quantity 26: lap, GPS, odometer and timing
// packets): where each field sits and how it converts. Every table ends with an entry of
// quantity 51 (kPacketFieldEnd).
#include <cstdint>

#include "parsers/tagged/converters/conversion.h"

constexpr uint32_t kPacketFieldEnd = 930739;  // quantity 51, object 103, position 28
constexpr int32_t kNoDataType = 42;           // the field's callbacks alone define it

struct SPacketField {
  uint32_t code;
  int32_t offset;
  int32_t dataType;
  ValueFn value;
  DoubleValueFn doubleValue;
  TextFn text;
  const char* shortName;
  const char* longName;
};

// The field table of a packet kind (object) and variant (position), or null.
const SPacketField* GetPacketFieldTable(uint32_t object, uint32_t position);

// The tables that serve only the name maps of the function catalogue.
const SPacketField* GpsAccelerationFieldTable();
const SPacketField* LuminosityFieldTable();
const SPacketField* SafeIgnitionFieldTable();

// Entries before the end entry.
uint32_t PacketFieldCount(const SPacketField* table);
