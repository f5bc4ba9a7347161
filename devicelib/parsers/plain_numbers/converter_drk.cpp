/*
 * Reads channel samples through a number reader chosen once, in the constructor, from the
 * descriptor's data type. Only the value offset and the reader are kept, so the descriptor is not
 * needed afterwards. Without a reader, the bool conversions return false and leave the output
 * alone, while the direct ones give 0.
 */
#include "parsers/plain_numbers/converter_drk.h"

#include "core/channels/channel_descriptor.h"
#include "foundation/log/log.h"

CConverterDRK::CConverterDRK(const SChannelDescriptor* descriptor, bool offsetIsZero) {
  if (!descriptor) {
    DEVICELIB_LOG(kLogModuleParsers, kLogError, "CConverterDRK::CConverterDRK", u"Bad param");
    return;
  }
  valueOffset_ = offsetIsZero ? 0 : descriptor->value_offset;
  reader_ = MakeGetValForDataType(descriptor->fmt);
}

bool CConverterDRK::ConvertToFloat(const uint8_t* raw, float& out) {
  return reader_ && reader_->ReadFloat(raw + valueOffset_, out);
}

bool CConverterDRK::ConvertToDouble(const uint8_t* raw, double& out) {
  return reader_ && reader_->ReadDouble(raw + valueOffset_, out);
}

// No text form: the string stays as the caller left it.
bool CConverterDRK::FormatWide(const uint8_t*, std::u16string&) {
  // True is returned even for an invalid converter, so success here does not mean that text was
  // written.
  return true;
}
bool CConverterDRK::Format(const uint8_t*, std::string&) {
  return true;
}

float CConverterDRK::ToFloat(const uint8_t* raw) {
  return reader_ ? reader_->FloatAt(raw + valueOffset_) : 0.0f;
}

double CConverterDRK::ToDouble(const uint8_t* raw) {
  return reader_ ? reader_->DoubleAt(raw + valueOffset_) : 0.0;
}

int32_t CConverterDRK::SetDecimals(int32_t) {
  return 0;
}
