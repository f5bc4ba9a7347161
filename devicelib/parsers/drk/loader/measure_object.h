#pragma once
// The measure object of one measure of a ".drk" file: its units text, display format and
// decimals. Every live object is on the display-text registry (through its base) and leaves it
// when destroyed.
#include <cstdint>
#include <string>

#include "parsers/drk/sensors/measure_display.h"

class CDRK;
struct DrkMeasureInfo;

class CDRKMisura : public CMeasureDisplayEntry {
 public:
  CDRKMisura(CDRK& owner, int32_t index);
  ~CDRKMisura() override = default;

  int32_t Index() const { return index_; }
  const CDRK& Owner() const { return owner_; }
  float* Samples() const { return samples_; }

 private:
  CDRK& owner_;
  int32_t index_;
  float* samples_;
};
