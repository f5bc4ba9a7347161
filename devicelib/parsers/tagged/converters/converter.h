#pragma once
// CConverter, the table-driven converter of a tagged file's channels: one raw sample into a
// value in the user's unit, and into text.
#include <cstdint>
#include <string>

#include "core/channels/converter_interface.h"
#include "parsers/tagged/converters/conversion.h"

struct SChannelDescriptor;
struct SUnitDescriptor;

class CConverter final : public IConverter {
 public:
  // unit: the record whose scale and offset apply (lives in the process-wide unit lists); null
  // keeps scale 1 and offset 0. offsetIsZero: read every value from the first byte of the sample
  // instead of at the descriptor's value offset.
  CConverter(const SChannelDescriptor& descriptor, uint32_t functionCode, const SUnitDescriptor* unit,
             bool offsetIsZero, uint32_t decimals, uint32_t fillMode, uint32_t width);

  // Chooses the callbacks for the descriptor's data type, or for the packet field of the
  // function code when the descriptor is a packet channel.
  static void SelectCallbacks(SConversion& conversion, const SChannelDescriptor& descriptor,
                              uint32_t functionCode, bool offsetIsZero);

  bool ConvertToFloat(const uint8_t* raw, float& out) override;
  bool ConvertToDouble(const uint8_t* raw, double& out) override;
  bool FormatWide(const uint8_t* raw, std::u16string& out) override;
  bool Format(const uint8_t* raw, std::string& out) override;
  bool IsValid() override;
  float ToValue(const uint8_t* raw) override;
  float ToFloat(const uint8_t* raw) override;
  double ToDouble(const uint8_t* raw) override;
  int32_t SetDecimals(int32_t decimals) override;

  const SConversion& Conversion() const { return conversion_; }
  uint32_t DataType() const { return dataType_; }

 private:
  // Runs the text callback into a zeroed buffer; false without a text callback ("- -").
  uint32_t RunText(const uint8_t* raw, char* text, bool& plain);

  SConversion conversion_;
  uint32_t dataType_ = 0;
};
