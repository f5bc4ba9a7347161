#pragma once
// The reader of ".drk" analysis files: the loader's measures become float channels, its laps
// the laps of session 1, and the ".rrk" (or, without one, ".gpk") file beside it gives the GPS.
#include <ctime>
#include <map>
#include <string>

#include "core/parser/parser.h"

class CParserDRK final : public CParser {
 public:
  using CParser::CParser;
  // Never throws: every failure ends as {false, text}.
  void ParsaFile(ParseResult& result) override;
  int GetFileType() const override { return 9; }

 private:
  ParseResult Parse();
};

// The start date-time of the header's day-first text "%d-%d-%d %d:%d:%d", clamped field by
// field (a year below 90 is 20xx) and then validated.
std::tm DrkStartDateTime(const char* text);

// The sample period of the ".gpk" speed channel in ms: the most frequent step between point
// times (the first point's own time counts as a step); the smallest of equally frequent steps.
int32_t MostFrequentStep(const std::map<int32_t, uint32_t>& steps);
