/*
 * Replaces '%' and '_' in channel names by spaces, then trims the result.
 */
#include "core/channels/parsed_channel.h"

#include "foundation/text/text_utils.h"

std::string NormalizeChannelName(std::string name) {
  for (char& c : name)
    if (c == '%' || c == '_') c = ' ';
  return StrTrim(name);
}
