/*
 * Uses a short-lived parser as a holder: LoadCompanionInfo fills its session from the file, and
 * the texts are then copied into the caller's struct, which stays untouched on failure.
 */
#include "parsers/drk/companion_texts_reader.h"

#include "core/parser/parser.h"
#include "parsers/drk/companion_info.h"

namespace {

// A parser that only holds what the companion step reads into it.
class CompanionParser final : public CParser {
 public:
  using CParser::CParser;
  // Answers failure, as this holder has no parsing of its own.
  void ParsaFile(ParseResult& result) override { result.ok = false; }
  int GetFileType() const override { return 9; }
};

}  // namespace

bool ReadDrkCompanionTexts(const std::u16string& path, const std::u16string& workFolder,
                           CompanionTexts& texts) {
  CompanionParser companion(workFolder, path);
  if (!LoadCompanionInfo(companion)) return false;
  texts.racer = companion.GetRacerName();
  texts.championship = companion.GetChampionshipName();
  texts.vehicle = companion.GetVehicleName();
  texts.sessionType = companion.GetSessionTypeName();
  texts.note = companion.GetNoteText();
  return true;
}
