#pragma once
// The sampling rates of ".drk" measures, indexed by a measure's rate code.
#include <cstdint>

struct DrkRate {
  uint16_t id;
  uint16_t hz;
  uint16_t periodMs;
};

// Codes outside 0..14 have 0 Hz and a period of 32000 ms.
DrkRate DrkRateOf(int32_t rateCode);
