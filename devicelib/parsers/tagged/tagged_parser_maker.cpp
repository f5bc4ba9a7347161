/*
 * Builds the tagged-file parser for a request. Its constructor reads the file at once; debug tags
 * and companion reader are set before ParsaFile needs them.
 */
#include "parsers/tagged/tagged_parser_maker.h"

#include "parsers/tagged/tagged_parser.h"

std::unique_ptr<IRkParser> MakeTaggedParser(const ParserRequest& request) {
  auto parser = std::make_unique<CParserVantor_2Gv4>(request.sink, request.workFolder, request.pathToParse,
                                                     request.originalPath);
  parser->SetDebugTags(request.debugTags);
  parser->SetCompanionTextsReader(request.companionTexts);
  return parser;
}
