// The readers the library is built with, by file type. A reader plugs in with one case here:
// its maker builds the parser from the request (the tagged reader also hands the request's
// debug tags to its SetDebugTags) without parsing anything yet.
#include "api/file_types.h"
#include "api/parser_factory.h"

ParserMaker BuiltInParserMaker(int fileType) {
  switch (fileType) {
    default:
      return nullptr;
  }
}
