#pragma once
// A parser base with nothing to read, for the tests of the base itself.
#include "core/parser/parser.h"

class PlainParser : public CParser {
 public:
  using CParser::CParser;
  void ParsaFile(ParseResult& result) override { result = {true, {}}; }
  int GetFileType() const override { return 9; }
};
