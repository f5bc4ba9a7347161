#pragma once
// Debug-tag requests of the converter options (DebugTagMap: tag name -> suffix of the side file
// that collects the tag's payloads).
#include <string>
#include <vector>

#include "parsers/request/parser_request.h"

// From the XLOG extraction flag and the options file's lines ("vantor-dbg-info=+TAG;suffix").
DebugTagMap BuildDebugTagMap(bool xlogExtraction, const std::vector<std::string>& optionLines);
