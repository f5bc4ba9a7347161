#pragma once
// Session texts that a ".drk" file of the same name adds to a tagged file: the tagged reader
// asks for them, the ".drk" reader reads them.
#include <string>

struct CompanionTexts {
  std::string racer;
  std::string championship;
  std::string vehicle;
  std::string sessionType;
  std::string note;
};

// Reads the texts of the companion at path, with workFolder for what reading it leaves behind.
// False when it cannot be read: the tagged file keeps its own texts.
using CompanionTextsReader = bool (*)(const std::u16string& path, const std::u16string& workFolder,
                                      CompanionTexts& texts);
