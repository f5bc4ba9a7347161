/*
 * Writes an image into a temporary folder, converts it there under a fixed clock and parses the
 * output; Result reads the output file afresh at each call, so Convert has to come first.
 */
#pragma once
// One conversion of an image in a temporary work folder, as the loader runs it.
#include <filesystem>
#include <string>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/analysis_data/analysis_converter.h"
#include "parsers/drk/analysis_data/tests/support/dra_file.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"

namespace analysis_test {

struct ConversionRun {
  ScopedTempFolder folder;
  // Declared after folder because it is built from the folder's path; it is also destroyed before
  // the folder.
  CDRKvers500 converter{folder.Path()};
  int code = -1;
  bool ok = false;

  ConversionRun() {
    tm fixed{};
    // tm counts years from 1900 and months from 0, so this is 7 March 2021, 14:05:09.
    fixed.tm_year = 121;
    fixed.tm_mon = 2;
    fixed.tm_mday = 7;
    fixed.tm_hour = 14;
    fixed.tm_min = 5;
    fixed.tm_sec = 9;
    converter.SetClock([fixed] { return fixed; });
  }
  std::string Daa() const { return folder.File("ANALYSIS.DAA"); }
  std::string Dra() const { return folder.File("ANALYSIS.DRA"); }
  void WriteImage(const Bytes& image) const { drk_test::DrkFileBuilder::WriteBytes(Daa(), image); }
  ConversionRun& Convert(const Bytes& image, int family = 0) {
    WriteImage(image);
    ok = converter.ConvertAnalysisCompanion(family, code);
    return *this;
  }
  DraFile Result() const { return DraFile(Dra()); }
};

}  // namespace analysis_test
