#pragma once
// The converter of channels whose samples are plain numbers taken as they are: no unit scale,
// no offset, no special raw codes, no text form.
#include <cstdint>
#include <memory>
#include <string>

#include "core/channels/converter_interface.h"
#include "parsers/plain_numbers/get_val.h"

struct SChannelDescriptor;

class CConverterDRK final : public IConverter {
 public:
  // A null descriptor gives an invalid converter (and a "Bad param" log line).
  CConverterDRK(const SChannelDescriptor* descriptor, bool offsetIsZero);

  bool ConvertToFloat(const uint8_t* raw, float& out) override;
  bool ConvertToDouble(const uint8_t* raw, double& out) override;
  bool FormatWide(const uint8_t* raw, std::u16string& out) override;
  bool Format(const uint8_t* raw, std::string& out) override;
  bool IsValid() override { return reader_ != nullptr; }
  float ToValue(const uint8_t* raw) override { return ToFloat(raw); }
  float ToFloat(const uint8_t* raw) override;
  double ToDouble(const uint8_t* raw) override;
  int32_t SetDecimals(int32_t decimals) override;

  uint32_t ValueOffset() const { return valueOffset_; }

 private:
  uint32_t valueOffset_ = 0;
  std::unique_ptr<IGetVal> reader_;
};
