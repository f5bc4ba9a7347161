// A reader plugs in with its folder under parsers/ and one entry here: its maker builds the
// parser from the request without parsing anything yet.
#include "parsers/registry/registry.h"

#include "core/parser/rk_parser.h"
#include "parsers/drk/companion_texts_reader.h"
#include "parsers/drk/parser/drk_parser_maker.h"
#include "parsers/request/file_type.h"
#include "parsers/tagged/tagged_parser_maker.h"

namespace {

// The reader of a ".drk" file's session texts, which a tagged file of the same name takes.
constexpr CompanionTextsReader kDrkCompanionTexts = &ReadDrkCompanionTexts;

std::unique_ptr<IRkParser> MakeTaggedWithCompanions(const ParserRequest& request) {
  ParserRequest withCompanions = request;
  withCompanions.companionTexts = kDrkCompanionTexts;
  return MakeTaggedParser(withCompanions);
}

}  // namespace

ParserMaker BuiltInParserMaker(int fileType) {
  switch (fileType) {
    case kFileTypeTagged:
      return &MakeTaggedWithCompanions;
    case kFileTypeDrk:
      return &MakeDrkParser;
    default:
      return nullptr;
  }
}
