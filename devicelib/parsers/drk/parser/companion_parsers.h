#pragma once
// The readers of a ".drk" file's GPS companions. They are parsers of their own file types but
// are only made inside the ".drk" reader: the ".rrk" one hands its fixes to the ".drk" parser's
// "GPS" source, the ".gpk" one keeps its track points for the ".drk" parser to read.
#include <string>
#include <vector>

#include "core/parser/parser.h"
#include "parsers/drk/companions/gpk_file.h"

class CParserRRK final : public CParser {
 public:
  using CParser::CParser;
  void ParsaFile(ParseResult& result) override;
  int GetFileType() const override { return 10; }

  // Reads the fixes of this parser's file into target's "GPS" source; a file that gives no
  // valid fix answers a failure and leaves the source alone.
  ParseResult ReadInto(CParser& target);
};

class CParserGPK final : public CParser {
 public:
  using CParser::CParser;
  void ParsaFile(ParseResult& result) override;
  int GetFileType() const override { return 11; }

  const std::vector<GpkTrackPoint>& Points() const { return points_; }

 private:
  std::vector<GpkTrackPoint> points_;
};

// Repairs the GPS time of week over consecutive fixes: a step of the GPS time more than 500 ms
// beyond the logger's step (a week roll-over counts as one) becomes the logger's step.
void RepairGpsTimeSteps(std::vector<GpsFixRecord>& fixes);
