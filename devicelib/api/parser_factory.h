#pragma once
// Builds the parser for a path (not yet run): its type by extension, its work folder, and for a
// compressed file the inflated copy that is parsed in its place.
#include <memory>
#include <string>

#include "api/work_folder.h"
#include "parsers/request/parser_request.h"

class IGestInfoWIP;
class IRkParser;

// What making a parser leaves besides the parser: the open's work folder, which the caller
// keeps for as long as the parser lives, and why no parser was made where there is a reason
// to tell.
struct ParserSetUp {
  WorkFolder workFolder;
  std::u16string failure;
};

// A new parser for the path, or null (no reader for its type, or a compressed file that could
// not be inflated). An empty temp folder means the application's own.
std::unique_ptr<IRkParser> ParserFactory(IGestInfoWIP& sink, const std::u16string& path,
                                         const std::u16string& tempFolder, ParserSetUp& setUp);

// Test seam, in test builds only (DEVICELIB_TEST_SEAMS): replaces the maker of a file type until
// reset with null.
void SetParserMakerForTesting(int fileType, ParserMaker maker);
