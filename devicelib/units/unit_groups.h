#pragma once
// The library's unit vocabulary: 72 groups of unit records (183 in all), each listing the units
// one kind of channel can be shown in, its first record the default; and the function code
// table whose 208 rows point every channel function code with units at one group.
#include <cstdint>
#include <span>

#include "units/unit_descriptor.h"

struct SUnitGroup {
  const char* name;  // what the group is for; not used by lookups
  const SUnitDescriptor* first;
  uint32_t count;
};

struct SFunctionCodeRow {
  uint32_t code;  // object 0 stands for any object, position 0 for any position
  const char* name;
  uint32_t unitCount;
  const SUnitDescriptor* units;  // unitCount contiguous records of one group
  int32_t matchLevel;            // 0, 2 or 3
};

// Quantity 51, object 103: the code of the table's end row.
inline constexpr uint32_t kFunctionCodeEndRow = 13235;

// For codes without a row: empty symbols, scale 1, offset 0, no decimals.
extern const SUnitDescriptor EmptyUnitDescriptor;
extern const std::span<const SUnitDescriptor> UnitDescriptorRecords;
extern const std::span<const SUnitGroup> UnitGroups;
// The 208 rows in search order, then the end row.
extern const std::span<const SFunctionCodeRow> FunctionCodeTable;
