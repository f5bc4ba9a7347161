#pragma once
// The logger's predefined channels (special function records) in six tables, and the table of
// named codes. Each table ends with a record of code kSpecialEndCode, which the searches by code
// and by internal name also look at.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kSpecialEndCode = 0xE33B3;  // quantity 51, object 103, position 28

struct SSpecialFunction {
  uint32_t code;
  const char* unit;
  float factor;
  int32_t id;  // the logger's channel number, -1 for none
  const char* shortName;
  const char* longName;
  const char* internalName;
};

struct SNamedCode {
  const char* displayName;
  const char* internalName;
  uint32_t code;
};

enum class SpecialTable { Base, Logger, Lap, SystemTime, Gps, Derived };
// The order in which names and searches walk the tables.
constexpr SpecialTable kSpecialTableOrder[] = {SpecialTable::Base, SpecialTable::Logger,
                                               SpecialTable::Lap,  SpecialTable::SystemTime,
                                               SpecialTable::Gps,  SpecialTable::Derived};

// The records of a table, its end record last.
const SSpecialFunction* SpecialFunctionTable(SpecialTable table);
// Records before the end record.
size_t SpecialFunctionCount(SpecialTable table);

// The named codes, their end record last.
const SNamedCode* NamedCodeTable();
constexpr size_t kNamedCodeCount = 20;
