#pragma once
// The XPath queries of the unit profile. Codes address entries by quantity (bits 0-6) and
// measured object (bits 7-14) only; channel names enter as literals that match only themselves.
#include <cstdint>
#include <string>

// A text as an XPath string literal: in double quotes, in single quotes when it holds a double
// quote, or assembled with concat() when it holds both kinds.
std::string XPathLiteral(const std::string& text);

struct SUnitQueries {
  std::string quantityDefault;  // Channel "Default" of object 0
  std::string objectDefault;    // Channel "Default" of the code's object
  std::string channel;          // Channel of that name of the code's object
};
// An empty channel name stands for "Default".
SUnitQueries BuildXPaths(uint32_t code, const std::string& channelName);

struct SUnitNodeQueries {
  std::string quantity;  // the PhysicalQuantity elements of the code's quantity
  std::string object;    // their MeasuredObject elements of the code's object
  std::string channel;   // those objects' Channel elements of the name
};
SUnitNodeQueries BuildNodeXPaths(uint32_t code, const std::string& channelName);

std::string BuildAutoCalibrationXPath(uint32_t code, const std::string& channelName);

inline constexpr char kUnitProfileRoot[] = "UserUnitsOfMeasure";
inline constexpr char kDefaultChannelName[] = "Default";

inline uint32_t ProfileQuantity(uint32_t code) {
  return code & 0x7Fu;
}
inline uint32_t ProfileObject(uint32_t code) {
  return (code >> 7) & 0xFFu;
}
