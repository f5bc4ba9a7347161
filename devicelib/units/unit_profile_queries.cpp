/*
 * Builds the XPath texts that address profile entries by quantity, object and channel name. The
 * builders share the same path pieces, so a lookup and the creation of an entry agree on where it
 * sits.
 */
#include "units/unit_profile_queries.h"

namespace {

std::string Val(uint32_t n) {
  return "\"" + std::to_string(n) + "\"";
}

std::string QuantityPath(uint32_t code) {
  return std::string("/") + kUnitProfileRoot + "/PhysicalQuantity[@Val=" + Val(ProfileQuantity(code)) + "]";
}

std::string ChannelStep(const std::string& name) {
  return "/Channel[@Name=" + XPathLiteral(name.empty() ? kDefaultChannelName : name) + "]";
}

}  // namespace

std::string XPathLiteral(const std::string& text) {
  const bool doubleQuote = text.find('"') != std::string::npos;
  const bool singleQuote = text.find('\'') != std::string::npos;
  if (!doubleQuote) return "\"" + text + "\"";
  if (!singleQuote) return "'" + text + "'";
  // XPath literals have no escape character, so the text is cut at its single quotes, which are
  // put back in double quotes: a"b'c becomes concat('a"b', "'", 'c').
  std::string result = "concat(";
  size_t start = 0;
  for (;;) {
    const size_t quote = text.find('\'', start);
    result += "'" + text.substr(start, quote == std::string::npos ? std::string::npos : quote - start) + "'";
    if (quote == std::string::npos) break;
    result += ", \"'\", ";
    start = quote + 1;
  }
  return result + ")";
}

SUnitQueries BuildXPaths(uint32_t code, const std::string& channelName) {
  // Code 5640 is 44 * 128 + 8, so it gives quantity 8 and object 44.
  const std::string quantity = QuantityPath(code);
  SUnitQueries q;
  q.quantityDefault = quantity + "/MeasuredObject[@Val=\"0\"]" + ChannelStep("");
  const std::string object = quantity + "/MeasuredObject[@Val=" + Val(ProfileObject(code)) + "]";
  q.objectDefault = object + ChannelStep("");
  q.channel = object + ChannelStep(channelName);
  return q;
}

SUnitNodeQueries BuildNodeXPaths(uint32_t code, const std::string& channelName) {
  SUnitNodeQueries q;
  q.quantity = QuantityPath(code);
  q.object = q.quantity + "/MeasuredObject[@Val=" + Val(ProfileObject(code)) + "]";
  q.channel = q.object + ChannelStep(channelName);
  return q;
}

// The name is used as given here: an empty one is not turned into "Default" as in ChannelStep.
std::string BuildAutoCalibrationXPath(uint32_t code, const std::string& channelName) {
  return std::string("/") + kUnitProfileRoot +
         "/AutoCalibration/Channel[@PhysicalQuantity=" + Val(ProfileQuantity(code)) +
         " and @MeasuredObject=" + Val(ProfileObject(code)) + " and @Name=" + XPathLiteral(channelName) + "]";
}
