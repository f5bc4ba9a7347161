/*
 * Turns typed values into UTF-8 text and back for XML trees. The typed writers format their value
 * and pass it to one shared helper, which alone decides between child element and attribute; the
 * numeric readers widen the text first and then parse it.
 */
#include "units/xml_values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/number_text.h"
#include "units/xml_owners.h"

namespace {

xmlNode* Put(int kind, xmlNode* node, const char* name, const std::string& text) {
  if (!node || !name) return nullptr;
  // Escapes characters such as '&' and '<' in the text. The new node belongs to the tree, so the
  // caller must not free it.
  if (kind == kXmlChildElement) return xmlNewTextChild(node, nullptr, XmlText(name), XmlText(text.c_str()));
  // Falls through to the null answer, so null does not signal failure for an attribute.
  if (kind == kXmlAttribute) xmlSetProp(node, XmlText(name), XmlText(text.c_str()));
  return nullptr;
}

std::u16string Wide(const char* text) {
  return XmlTextToWide(text);
}

}  // namespace

std::string RoundTripDoubleText(double value) {
  char buffer[40];
  // Seventeen significant digits restore any finite double, so the loop ends with an exact text.
  // 0.1 stops at once as "0.1"; 1234567 first gives "1.23457e+06", which reads back differently,
  // then "1234567" at precision 7. A NaN equals nothing and runs through every precision.
  for (int precision = 6; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

xmlNode* XmlPutBool(int kind, xmlNode* node, const char* name, bool value) {
  return Put(kind, node, name, value ? "true" : "false");
}

xmlNode* XmlPutText(int kind, xmlNode* node, const char* name, const std::string& value) {
  return Put(kind, node, name, value);
}

xmlNode* XmlPutColor(int kind, xmlNode* node, const char* name, uint32_t value) {
  std::string text;
  // Zero padding keeps the text at nine characters: 0xFF becomes "#000000FF".
  StrFormat(text, "#%08X", value);
  return Put(kind, node, name, text);
}

xmlNode* XmlPutDouble(int kind, xmlNode* node, const char* name, double value) {
  return Put(kind, node, name, RoundTripDoubleText(value));
}

xmlNode* XmlPutFloat(int kind, xmlNode* node, const char* name, float value) {
  return Put(kind, node, name, WStrToUtf8(FloatToWStr(value)));
}

xmlNode* XmlPutInt(int kind, xmlNode* node, const char* name, int32_t value) {
  return Put(kind, node, name, WStrToUtf8(IntToWStr(value)));
}

xmlNode* XmlPutWideText(int kind, xmlNode* node, const char* name, const std::u16string& value) {
  return Put(kind, node, name, WStrToUtf8(value));
}

xmlNode* XmlPutUInt(int kind, xmlNode* node, const char* name, uint32_t value) {
  return Put(kind, node, name, WStrToUtf8(UIntToWStr(value)));
}

xmlNode* XmlPutUInt64(int kind, xmlNode* node, const char* name, uint64_t value) {
  return Put(kind, node, name, WStrToUtf8(UInt64ToWStr(value)));
}

xmlNode* XmlPutByte(int kind, xmlNode* node, const char* name, uint32_t value) {
  // Keeps the low eight bits: 300 is written as "44".
  return Put(kind, node, name, WStrToUtf8(UIntToWStr(value & 0xFFu)));
}

std::u16string XmlTextToWide(const char* text) {
  return text ? Utf8ToWStr(text) : std::u16string();
}

bool XmlTextIsTrue(const char* text) {
  // Compares four characters, case-sensitively: "trueish" passes, "True" and "1" do not.
  return text && std::strncmp(text, "true", 4) == 0;
}

uint32_t XmlGetColor(const char* text) {
  uint32_t color = 0xFF000000u;
  // Empty text fails both tests, so text + 1 never steps past its terminator.
  if (text && (std::strlen(text) == 9 || text[0] == '#')) color = WStrHexToUInt(Wide(text + 1));
  return color;
}

double XmlGetDouble(const char* text) {
  return WStrToDouble(Wide(text));
}

float XmlGetFloat(const char* text) {
  return WStrToFloat(Wide(text));
}

int32_t XmlGetInt(const char* text) {
  return WStrToInt(Wide(text));
}

uint32_t XmlGetUInt(const char* text) {
  return WStrToUInt(Wide(text));
}

uint64_t XmlGetUInt64(const char* text) {
  return WStrToUInt64(Wide(text));
}

uint8_t XmlGetByte(const char* text) {
  return static_cast<uint8_t>(WStrToUInt(Wide(text)) & 0xFFu);
}
