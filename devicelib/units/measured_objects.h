#pragma once
// The measured-object catalogue: 459 named measured objects with their codes (see
// measured_object_code.h), in an order that every lookup relies on (the first entry that fits
// wins), four filtered views of it, and the lookups by code and by name.
#include <cstdint>
#include <string>
#include <vector>

struct SMeasuredObject {
  uint32_t code = 0;
  std::u16string quantityName;  // FidQuantityName of the code's quantity
  std::u16string familyName;    // shared by entries that differ only in position or details
  std::u16string name;
  uint8_t flag1 = 1, flag2 = 1, flag3 = 1, flag4 = 1, flag5 = 0;
  std::u16string unit;  // a fixed unit; empty for all but four entries

  // The empty entry: code 0, empty texts, flags 1, 1, 1, 1, 0.
  SMeasuredObject() = default;
  SMeasuredObject(uint32_t code, std::u16string familyName, std::u16string name, uint8_t flag1, uint8_t flag2,
                  uint8_t flag3, uint8_t flag4, uint8_t flag5);
  SMeasuredObject(uint32_t code, std::u16string familyName, std::u16string name, uint8_t flag1, uint8_t flag2,
                  uint8_t flag3, uint8_t flag4, uint8_t flag5, std::u16string unit);
};

using MeasuredObjects = std::vector<SMeasuredObject>;

// The catalogue and its views, each built on its first call (thread-safe) and the same object
// afterwards. View N holds the entries whose flag N is 1, in catalogue order.
const MeasuredObjects& MeasuredObjectCatalogue();
const MeasuredObjects& MeasuredObjectsWithFlag1();
const MeasuredObjects& MeasuredObjectsWithFlag2();
const MeasuredObjects& MeasuredObjectsWithFlag3();
const MeasuredObjects& MeasuredObjectsWithFlag4();

// A decimal key over view 2 that orders codes by quantity, object and position, larger ones
// first; 4294967295 when view 2 holds nothing of the code's quantity.
uint32_t MeasuredObjectSortKey(uint32_t code);

// Graded match of a code against a sequence of entries.
struct SMeasuredObjectMatch {
  MeasuredObjects::const_iterator entry;  // the sequence's end when nothing matched
  std::u16string grade;
};

struct SMeasuredObjectName {
  std::u16string name;  // empty when nothing matched
  std::u16string grade;
};

// Exact code; else same quantity, object and position; else same quantity and object with
// position 0; else the quantity's generic entry; else none. Each step takes the first entry.
SMeasuredObjectMatch MatchMeasuredObject(uint32_t code, const MeasuredObjects& sequence);
SMeasuredObjectName MatchMeasuredObjectName(uint32_t code);
// The entry's fixed unit, else the first unit of the code's own function code row, else empty.
std::u16string MeasuredObjectDefaultUnit(uint32_t code);
// Flag 5 of the best match; 0 when nothing matches.
uint8_t MeasuredObjectFlag5(uint32_t code);
// The first entry with exactly this code, else the empty entry (one object for every call).
const SMeasuredObject& FindMeasuredObject(uint32_t code);
// The code of the first entry of exactly this name (case-sensitive, untrimmed), else 0.
uint32_t FindMeasuredObjectByName(const std::u16string& name);
