#pragma once
// One unit of a unit group: a value in this unit is the group's base value times Scale plus
// Offset. Plain data, so whole tables of it are constant-initialised.
#include <cstdint>

struct SUnitDescriptor {
  char AltSymbol[8];  // a second label; equal to Symbol but in the lap-time group
  char Symbol[8];     // what is shown and what lookups by unit text compare
  float Offset;
  float Scale;
  int32_t DefaultDecimals;
  int32_t MaxDecimals;
  int32_t MinDecimals;
  int32_t AliasIndex;        // -1, or the record of the same group this one is another symbol for
  int32_t WideSymbolLength;  // -1: Symbol is narrow text (every built-in record)

  // Sets every field; the texts are cut to 7 characters and a terminator. Answers the record.
  static SUnitDescriptor& Init(SUnitDescriptor& record, const char* symbol, const char* altSymbol,
                               float offset, float scale, int32_t defaultDecimals, int32_t maxDecimals,
                               int32_t minDecimals, int32_t aliasIndex, int32_t wideSymbolLength);
};
