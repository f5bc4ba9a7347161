/*
 * Fills a caller's unit record at run time, fitting both label texts into their fixed 8-byte
 * fields.
 */
#include "units/unit_descriptor.h"

#include <cstddef>

namespace {

void CopyBounded(char (&target)[8], const char* text) {
  std::size_t i = 0;
  // A null text copies nothing. Stopping after index 6 keeps the last byte for the terminator, so
  // "kWh/hkm" just fits.
  for (; text && text[i] && i + 1 < sizeof target; ++i) target[i] = text[i];
  // Zeroing the whole tail ends the text and clears what a longer earlier label left.
  for (; i < sizeof target; ++i) target[i] = '\0';
}

}  // namespace

SUnitDescriptor& SUnitDescriptor::Init(SUnitDescriptor& record, const char* symbol, const char* altSymbol,
                                       float offset, float scale, int32_t defaultDecimals,
                                       int32_t maxDecimals, int32_t minDecimals, int32_t aliasIndex,
                                       int32_t wideSymbolLength) {
  record.Offset = offset;
  record.Scale = scale;
  record.DefaultDecimals = defaultDecimals;
  record.MaxDecimals = maxDecimals;
  record.MinDecimals = minDecimals;
  record.AliasIndex = aliasIndex;
  record.WideSymbolLength = wideSymbolLength;
  CopyBounded(record.Symbol, symbol);
  CopyBounded(record.AltSymbol, altSymbol);
  return record;
}
