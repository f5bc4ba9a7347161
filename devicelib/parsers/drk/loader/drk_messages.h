#pragma once
// The result codes of loading a ".drk" file and their message texts.
#include <cstdint>
#include <string>
#include <vector>

struct DrkMessage {
  int32_t code;
  std::u16string text;
  std::u16string table;
  std::u16string key;
};

// The loader's table in its order: codes 0 to 25; code 20 repeats code 1's key and text.
std::vector<DrkMessage> BuildDrkMessageTable();

// Codes below 1001 from the loader's table (an unknown one gives code 25's entry), codes from
// 1001 from the version-500 conversion's table (above 1004: the 1004 entry).
DrkMessage DrkMessageText(int32_t code);
