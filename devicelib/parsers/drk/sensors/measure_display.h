#pragma once
// The display texts of a DRK measure (value format, decimals, unit text) and the process-wide
// registry of the objects that carry them. Several objects may stand for one measure (one owner,
// one measure index); computing the texts on one hands them to the others.
//
// The DRK measure object (CDRKMisura) derives from CMeasureDisplayEntry: the base constructor
// enters the object in the registry and the base destructor takes it out, so an update never
// walks a destroyed object. The registry has no lock: like the rest of the library it relies on
// its callers calling from one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "parsers/drk/sensors/coded_unit.h"

class CSensori;

// What the texts are computed from: the measure record's name, unit field and sensor code, and
// four bytes of its sensor record.
struct SMeasureDisplaySource {
  std::string_view name;  // UTF-8
  DrkUnitField unitField;
  int32_t sensorCode = 0;
  uint8_t bitListFlag = 0;         // sensor record byte 111
  uint8_t wholeNumberFlag = 0;     // byte 112
  int8_t storedDecimals = 0;       // byte 113
  int8_t storedDecimalsValid = 0;  // byte 114: above 0 when byte 113 holds the decimals
};

class CMeasureDisplayEntry {
 public:
  CMeasureDisplayEntry(const void* owner, int32_t measureIndex);
  virtual ~CMeasureDisplayEntry();
  CMeasureDisplayEntry(const CMeasureDisplayEntry&) = delete;
  CMeasureDisplayEntry& operator=(const CMeasureDisplayEntry&) = delete;

  const void* DisplayOwner() const { return owner_; }
  int32_t DisplayMeasureIndex() const { return measureIndex_; }
  const std::u16string& Format() const { return format_; }
  const std::u16string& UnitText() const { return unitText_; }
  int32_t Decimals() const { return decimals_; }

  // Computes format and decimals, then copies both to every other registered object of the same
  // owner and measure index.
  void UpdateFormat(const CSensori& sensors, const SMeasureDisplaySource& source);
  // Computes the unit text, then copies it the same way.
  void UpdateUnitText(const CSensori& sensors, const SMeasureDisplaySource& source);

  // How many objects are registered; for tests and diagnostics.
  static size_t RegisteredCount();
  static bool IsRegistered(const CMeasureDisplayEntry* entry);

 private:
  const void* owner_;
  int32_t measureIndex_;
  std::u16string format_;
  std::u16string unitText_;
  int32_t decimals_ = 0;
};
