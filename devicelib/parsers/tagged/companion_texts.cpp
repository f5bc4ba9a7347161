#include "parsers/tagged/companion_texts.h"

// The analysis-file loader that reads a companion is not part of the library yet: until it is,
// every companion answers that it cannot be read.
bool ReadCompanionTexts(const std::u16string&, const std::u16string&, CompanionTexts&) {
  return false;
}
