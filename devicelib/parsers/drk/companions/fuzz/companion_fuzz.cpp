// Bytes as a ".rrk" or ".gpk" companion read by its parser, as the ".drk" reader reads it: the
// fixes go into a GPS source whose channels are then computed, the points are walked.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "parsers/drk/parser/companion_parsers.h"
#include "testing/temp_folder.h"

#ifndef COMPANION_EXTENSION
#define COMPANION_EXTENSION ".rrk"
#endif

namespace {

std::string folder;

// A parser that only receives the companion's fixes.
class Target final : public CParser {
 public:
  using CParser::CParser;
  void ParsaFile(ParseResult& result) override { result.ok = false; }
  int GetFileType() const override { return 9; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = pacewise::testing::FuzzRunFolder("drk-companion-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder + "input" COMPANION_EXTENSION;
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::u16string wide = std::filesystem::path(path).u16string();
  const std::u16string work = std::filesystem::path(folder).u16string();
  if (std::string(COMPANION_EXTENSION) == ".rrk") {
    CParserRRK rrk(work, wide);
    Target target(work, u"");
    const ParseResult result = rrk.ReadInto(target);
    if (result.ok) {
      if (IRkGpsTrace* source = target.FindGpsSource("GPS")) {
        std::vector<GpsFixRecord> fixes;
        source->GetRawFixes(fixes);
        source->GetFirstTime();
        source->GetLastTime();
      }
    }
  } else {
    CParserGPK gpk(work, wide);
    ParseResult result;
    gpk.ParsaFile(result);
    double sum = 0;
    for (const GpkTrackPoint& p : gpk.Points()) sum += p.speed + p.timeMs + p.latitude;
    (void)sum;
  }
  return 0;
}
