#pragma once
// Values to and from the texts of XML elements and attributes. A writer of kind 1 appends a
// child element `name` holding the value's text and answers it; kind 2 sets the attribute
// `name` (replacing it) and answers null; any other kind does nothing. Readers take a text that
// may be absent (null); a text without a number reads as 0.
#include <libxml/tree.h>

#include <cstdint>
#include <string>

inline constexpr int kXmlChildElement = 1;
inline constexpr int kXmlAttribute = 2;

xmlNode* XmlPutBool(int kind, xmlNode* node, const char* name, bool value);
xmlNode* XmlPutText(int kind, xmlNode* node, const char* name, const std::string& value);
// Alpha in the top byte: "#AARRGGBB".
xmlNode* XmlPutColor(int kind, xmlNode* node, const char* name, uint32_t value);
// The shortest text that reads back as the same double.
xmlNode* XmlPutDouble(int kind, xmlNode* node, const char* name, double value);
xmlNode* XmlPutFloat(int kind, xmlNode* node, const char* name, float value);
xmlNode* XmlPutInt(int kind, xmlNode* node, const char* name, int32_t value);
xmlNode* XmlPutWideText(int kind, xmlNode* node, const char* name, const std::u16string& value);
xmlNode* XmlPutUInt(int kind, xmlNode* node, const char* name, uint32_t value);
xmlNode* XmlPutUInt64(int kind, xmlNode* node, const char* name, uint64_t value);
xmlNode* XmlPutByte(int kind, xmlNode* node, const char* name, uint32_t value);

std::u16string XmlTextToWide(const char* text);
// True when the text is present and begins with "true".
bool XmlTextIsTrue(const char* text);
// Opaque black unless the text is nine characters long or begins with '#': then the
// hexadecimal number after its first character.
uint32_t XmlGetColor(const char* text);
double XmlGetDouble(const char* text);
float XmlGetFloat(const char* text);
int32_t XmlGetInt(const char* text);
uint32_t XmlGetUInt(const char* text);
uint64_t XmlGetUInt64(const char* text);
uint8_t XmlGetByte(const char* text);

// The shortest decimal text (at least 6 significant digits' form) that reads back exactly.
std::string RoundTripDoubleText(double value);
