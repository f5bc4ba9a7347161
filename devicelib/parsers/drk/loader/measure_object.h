#pragma once
// The measure object of one measure of a ".drk" file: its units text, display format and
// decimals. Every live object is on the display-text registry and leaves it when destroyed.
#include <cstdint>
#include <string>

class CDRK;
struct DrkMeasureInfo;

class CDRKMisura {
 public:
  CDRKMisura(CDRK& owner, int32_t index);
  virtual ~CDRKMisura();
  CDRKMisura(const CDRKMisura&) = delete;
  CDRKMisura& operator=(const CDRKMisura&) = delete;

  int32_t Index() const { return index_; }
  const CDRK& Owner() const { return owner_; }
  float* Samples() const { return samples_; }
  const std::u16string& UnitsText() const { return units_; }
  const std::u16string& DisplayFormat() const { return format_; }
  int32_t Decimals() const { return decimals_; }

 private:
  CDRK& owner_;
  int32_t index_;
  float* samples_;
  std::u16string format_;
  std::u16string units_;
  int32_t decimals_ = 0;
};
