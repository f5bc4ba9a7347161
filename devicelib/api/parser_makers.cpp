// The readers the library is built with, by file type. A reader plugs in with one case here:
// its maker builds the parser from the request (the tagged reader also takes the request's
// debug tags) without parsing anything yet.
#include "api/file_types.h"
#include "api/parser_factory.h"
#include "parsers/tagged/tagged_parser_maker.h"

ParserMaker BuiltInParserMaker(int fileType) {
  switch (fileType) {
    case kFileTypeTagged:
      return &MakeTaggedParser;
    default:
      return nullptr;
  }
}
