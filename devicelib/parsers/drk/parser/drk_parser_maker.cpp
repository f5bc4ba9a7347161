/*
 * Builds the ".drk" reader from the request's work folder and path.
 */
#include "parsers/drk/parser/drk_parser_maker.h"

#include "parsers/drk/parser/drk_parser.h"

std::unique_ptr<IRkParser> MakeDrkParser(const ParserRequest& request) {
  return std::make_unique<CParserDRK>(request.workFolder, request.pathToParse);
}
