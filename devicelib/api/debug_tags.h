#pragma once
// Debug-tag requests of the converter options: tag name -> suffix of the side file that
// collects the tag's payloads.
#include <map>
#include <string>
#include <vector>

using DebugTagMap = std::map<std::string, std::string>;

// From the XLOG extraction flag and the options file's lines ("vantor-dbg-info=+TAG;suffix").
DebugTagMap BuildDebugTagMap(bool xlogExtraction, const std::vector<std::string>& optionLines);
