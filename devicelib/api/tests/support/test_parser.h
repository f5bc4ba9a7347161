#pragma once
// TestParser reads a small line-based script that the tests write, so that the factory, the
// super-parser and the C interface can be driven with known channels, laps and GPS fixes
// before the real readers exist; "navsol" lines feed the real GPS source the way a reader does.
// Registered through the factory's test seam.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/parser_factory.h"
#include "core/parser/parser.h"
#include "testing/devicelib/test_script.h"

class TestParser : public CParser {
 public:
  explicit TestParser(const ParserRequest& request);

  void ParsaFile(ParseResult& result) override;
  int GetFileType() const override { return 2; }

  const std::u16string& OriginalPath() const { return originalPath_; }
  const DebugTagMap& DebugTags() const { return debugTags_; }

 private:
  std::u16string originalPath_;
  DebugTagMap debugTags_;
};

std::unique_ptr<IRkParser> MakeTestParser(const ParserRequest& request);
