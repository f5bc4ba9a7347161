/*
 * Turns raw sample bytes into numbers and text through callbacks chosen once, in the constructor.
 * Each later call moves the raw pointer by the stored value offset and runs the matching callback.
 * Nonzero flags mark a special value: the bool methods report it as false, while the To methods
 * ignore it and return the number anyway.
 */
#include "parsers/tagged/converters/converter.h"

#include <cstring>

#include "core/channels/channel_descriptor.h"
#include "parsers/tagged/converters/packet_fields.h"
#include "parsers/tagged/converters/value_callbacks.h"
#include "parsers/tagged/converters/value_texts.h"
#include "units/unit_descriptor.h"

CConverter::CConverter(const SChannelDescriptor& descriptor, uint32_t functionCode,
                       const SUnitDescriptor* unit, bool offsetIsZero, uint32_t decimals, uint32_t fillMode,
                       uint32_t width) {
  conversion_ = SConversion{};
  conversion_.fillMode = fillMode;
  conversion_.width = width;
  conversion_.decimals = decimals;
  if (unit) {
    conversion_.unit = unit;
    conversion_.scale = unit->Scale;
    conversion_.offset = unit->Offset;
  }
  // Keeps the descriptor's own type even when a packet field supplies another one for the
  // callbacks; IsValid tests this one.
  dataType_ = descriptor.fmt;
  SelectCallbacks(conversion_, descriptor, functionCode, offsetIsZero);
}

// Value callbacks are cleared first, so an early return leaves a converter with default text only:
// IsValid is false and ToFloat gives 0.
void CConverter::SelectCallbacks(SConversion& c, const SChannelDescriptor& descriptor, uint32_t functionCode,
                                 bool offsetIsZero) {
  c.valueOffset = offsetIsZero ? 0 : descriptor.value_offset;
  c.value = nullptr;
  c.doubleValue = nullptr;
  c.specialText = nullptr;
  c.text = FormatDefaultText;
  c.functionCode = functionCode;
  c.descriptorCode = descriptor.fp_code;
  uint32_t dataType = descriptor.fmt;

  const SPacketField* field = nullptr;
  // The code packs three numbers: 65946 has 26 in its low seven bits, then 3 in the next eight and
  // 2 in the five above, and the last two pick the table. A function code equal to the
  // descriptor's own skips the lookup.
  if ((descriptor.fp_code & 0x7F) == 26 && functionCode != descriptor.fp_code) {
    const SPacketField* table =
        GetPacketFieldTable((descriptor.fp_code >> 7) & 0xFF, (descriptor.fp_code >> 15) & 0x1F);
    if (!table) return;
    // An entry whose low seven bits are 51 ends the table, so every table needs one.
    for (const SPacketField* f = table; (f->code & 0x7F) != 51; ++f) {
      if (f->code == functionCode) {
        field = f;
        break;
      }
    }
    if (!field) return;
    // The field's offset adds to the base: a value offset of 20 and a field at 6 read from byte
    // 26.
    c.valueOffset += static_cast<uint32_t>(field->offset);
    dataType = static_cast<uint32_t>(field->dataType);
  }

  c.dataType = dataType;
  ChooseCallbacksByDataType(c, dataType);

  // Runs after the choice by data type so that the field's own callbacks win; those it leaves null
  // keep that choice.
  if (field) {
    if (field->value) c.value = field->value;
    if (field->doubleValue) c.doubleValue = field->doubleValue;
    if (field->text)
      c.text = field->text;
    else if (field->dataType == kNoDataType)
      c.text = FormatFixedNumber;
  }
}

bool CConverter::ConvertToFloat(const uint8_t* raw, float& out) {
  out = 0.0f;
  if (!conversion_.value) return false;
  uint32_t flags = 0;
  out = conversion_.value(conversion_, raw + conversion_.valueOffset, flags);
  // A special value returns false but leaves its number in out, whereas the float fallback of
  // ConvertToDouble leaves 0.
  return flags == 0;
}

bool CConverter::ConvertToDouble(const uint8_t* raw, double& out) {
  out = 0.0;
  uint32_t flags = 0;
  if (conversion_.doubleValue) {
    out = conversion_.doubleValue(conversion_, raw + conversion_.valueOffset, flags);
    return flags == 0;
  }
  if (!conversion_.value) return false;
  const float v = conversion_.value(conversion_, raw + conversion_.valueOffset, flags);
  if (flags) return false;
  out = v;
  return true;
}

uint32_t CConverter::RunText(const uint8_t* raw, char* text, bool& plain) {
  if (!conversion_.text) {
    std::strcpy(text, "- -");
    plain = false;
    return 0;
  }
  const uint32_t flags = conversion_.text(conversion_, raw + conversion_.valueOffset, text);
  // Ends the text even if a callback filled the whole buffer, at the cost of its last byte.
  text[kValueTextSize - 1] = 0;
  plain = flags == 0;
  return flags;
}

bool CConverter::FormatWide(const uint8_t* raw, std::u16string& out) {
  out.clear();
  char text[kValueTextSize] = {};
  bool plain = false;
  RunText(raw, text, plain);
  // The unsigned cast keeps bytes above 127 from sign-extending: 0xB0 becomes 0x00B0, not 0xFFB0.
  for (size_t i = 0; i < kValueTextSize && text[i]; ++i) out.push_back(static_cast<unsigned char>(text[i]));
  return plain;
}

bool CConverter::Format(const uint8_t* raw, std::string& out) {
  out.clear();
  char text[kValueTextSize] = {};
  bool plain = false;
  RunText(raw, text, plain);
  out = text;
  return plain;
}

bool CConverter::IsValid() {
  // Type 40 may have a double callback alone; ToFloat then still returns 0.
  if (dataType_ == 40) return conversion_.value || conversion_.doubleValue;
  return conversion_.value != nullptr;
}

float CConverter::ToValue(const uint8_t* raw) {
  return ToFloat(raw);
}

float CConverter::ToFloat(const uint8_t* raw) {
  if (!conversion_.value) return 0.0f;
  uint32_t flags = 0;
  return conversion_.value(conversion_, raw + conversion_.valueOffset, flags);
}

double CConverter::ToDouble(const uint8_t* raw) {
  uint32_t flags = 0;
  if (conversion_.doubleValue)
    return conversion_.doubleValue(conversion_, raw + conversion_.valueOffset, flags);
  if (!conversion_.value) return 0.0;
  return conversion_.value(conversion_, raw + conversion_.valueOffset, flags);
}

int32_t CConverter::SetDecimals(int32_t decimals) {
  // Negative counts become 0, so -2 stores and returns 0; there is no upper limit.
  conversion_.decimals = static_cast<uint32_t>(decimals < 0 ? 0 : decimals);
  return static_cast<int32_t>(conversion_.decimals);
}
