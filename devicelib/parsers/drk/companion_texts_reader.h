#pragma once
// The ".drk" reader's answer to a tagged file that asks for the session texts of a ".drk" of
// the same name.
#include <string>

#include "parsers/request/companion_texts.h"

bool ReadDrkCompanionTexts(const std::u16string& path, const std::u16string& workFolder,
                           CompanionTexts& texts);
