/*
 * Finds the unit record of a function code by the text of its symbol, then returns the record or
 * one of its decimal counts; both lookups share one matching step and differ in how they treat the
 * fallback record.
 */
#include "parsers/tagged/converters/unit_lookup.h"

#include <cstring>

namespace {

// Follows a single step only, so records that point at each other can't cause a loop. An index
// that is negative or beyond the row leaves the record as it is.
const SUnitDescriptor& Redirected(const SFunctionCodeRow& row, const SUnitDescriptor& unit) {
  if (unit.AliasIndex >= 0 && static_cast<uint32_t>(unit.AliasIndex) < row.unitCount)
    return row.units[unit.AliasIndex];
  return unit;
}

bool SymbolsMatch(const SUnitDescriptor& unit, const std::string& textA, const std::string& textB) {
  // A negative length marks a narrow symbol. The text must be shorter than the array so that the
  // comparison also covers its ending zero.
  if (unit.WideSymbolLength < 0)
    return textA.size() < sizeof unit.Symbol &&
           std::strncmp(unit.Symbol, textA.c_str(), sizeof unit.Symbol) == 0;
  const size_t n = static_cast<size_t>(unit.WideSymbolLength);
  // Wide symbols contain zero bytes, 'm' being 00 6D, so a string comparison would stop too early.
  return n <= sizeof unit.Symbol && textB.size() == n && std::memcmp(unit.Symbol, textB.data(), n) == 0;
}

const SUnitDescriptor* Match(const SFunctionCodeRow& row, const std::string& textA,
                             const std::string& textB) {
  for (uint32_t i = 0; i < row.unitCount; ++i)
    if (SymbolsMatch(row.units[i], textA, textB)) return &row.units[i];
  return nullptr;
}

}  // namespace

const SUnitDescriptor& FindUnitDescriptorBySymbols(uint32_t code, const std::string& textA,
                                                   const std::string& textB) {
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row || row->unitCount == 0) return EmptyUnitDescriptor;
  const SUnitDescriptor* unit = Match(*row, textA, textB);
  return Redirected(*row, unit ? *unit : row->units[0]);
}

int32_t FindUnitDecimals(uint32_t code, const std::string& textA, const std::string& textB,
                         UnitDecimals which) {
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row || row->unitCount == 0) return 0;
  const SUnitDescriptor* unit = Match(*row, textA, textB);
  const SUnitDescriptor& chosen = unit ? Redirected(*row, *unit) : row->units[0];
  switch (which) {
    case UnitDecimals::Max:
      return chosen.MaxDecimals;
    case UnitDecimals::Min:
      return chosen.MinDecimals;
    default:
      return chosen.DefaultDecimals;
  }
}

std::string SixteenBitUnitText(const std::u16string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t ch : text) {
    // Shifting fixes the byte order on every machine: U+03A9 gives 03, then A9.
    out.push_back(static_cast<char>(ch >> 8));
    out.push_back(static_cast<char>(ch & 0xFF));
  }
  return out;
}
