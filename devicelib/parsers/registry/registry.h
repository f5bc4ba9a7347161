#pragma once
// The readers the library is built with, by file type: all the factory knows of them.
#include "parsers/request/parser_request.h"

// The maker of the reader for a file type (2 tagged, 9 analysis files), or null while that type
// has none.
ParserMaker BuiltInParserMaker(int fileType);
