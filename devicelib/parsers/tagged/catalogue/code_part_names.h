#pragma once
// Names and keys of the parts of a function code: quantity, measured object, position, packet
// kinds and variants, and the detail fields. Each record's id equals its index.
#include <cstddef>
#include <cstdint>
#include <string>

struct SCodePartName {
  int64_t id;
  const char* key;
  const char* displayName;
};

struct CodePartNameTable {
  const SCodePartName* records;
  size_t count;
};

enum class CodePart {
  Quantity,
  Object,
  Position,
  PacketKind,
  GpsVariant,
  LapVariant,
  MeasureVariant,
  OdometerVariant,
  TimingVariant,
  InOut,
  LeftRight,
  FrontRear,
  UpDown,
};

CodePartNameTable CodePartNames(CodePart part);

// The display name of record n of the table, or null outside it (n compared unsigned).
const char* CodePartDisplayName(CodePart part, uint64_t n);
const char* CodePartKey(CodePart part, uint64_t n);

// The position's display name read as UTF-8; numbers outside the table give the empty text.
// (FidQuantityName and FidObjectName: units/measured_object_names.h.)
std::u16string FidPositionName(int32_t position);
