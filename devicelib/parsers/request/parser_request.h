#pragma once
// What a reader's maker gets to build its parser from: the one thing the factory and the readers
// share, so that neither includes the other.
#include <map>
#include <memory>
#include <string>

#include "parsers/request/companion_texts.h"

class IGestInfoWIP;
class IRkParser;

// Debug-tag requests of the converter options: tag name -> suffix of the side file that
// collects the tag's payloads.
using DebugTagMap = std::map<std::string, std::string>;

struct ParserRequest {
  IGestInfoWIP& sink;
  std::u16string workFolder;    // ends with '/'
  std::u16string pathToParse;   // the file itself, or its inflated copy in the work folder
  std::u16string originalPath;  // the path that was opened: companions lie next to it
  DebugTagMap debugTags;        // for tagged files
  // Reads the session texts of a ".drk" file beside a tagged file; null while no reader can.
  CompanionTextsReader companionTexts = nullptr;
};

// Builds the parser from the request without parsing anything yet.
using ParserMaker = std::unique_ptr<IRkParser> (*)(const ParserRequest& request);
