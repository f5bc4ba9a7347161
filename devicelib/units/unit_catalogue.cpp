/*
 * Finds the unit records that belong to a packed function code and answers questions about them:
 * default unit, decimals, lists and conversions. A code is split into quantity, object and
 * position, FindFunctionCodeRow picks a table row by those parts, and the unit text is then
 * compared with the symbols of that row's records. Callers hold UTF-16 text while the records hold
 * bytes, so text is narrowed on the way in and symbols are widened on the way out. The lookups
 * keep no state between calls.
 */
#include "units/unit_catalogue.h"

#include <cstring>

namespace {

// The low seven bits. For 0x8083 the three helpers give quantity 3, object 1 and position 1.
constexpr uint32_t Quantity(uint32_t code) {
  return code & 0x7Fu;
}
constexpr uint32_t Object(uint32_t code) {
  return (code >> 7) & 0xFFu;
}
constexpr uint32_t Position(uint32_t code) {
  return (code >> 15) & 0x1Fu;
}

// Follows an alias one step, not a chain. An alias index outside the row leaves the record itself
// as the answer. The caller must pass an index below unitCount.
const SUnitDescriptor& Resolved(const SFunctionCodeRow& row, uint32_t index) {
  const int32_t alias = row.units[index].AliasIndex;
  return alias >= 0 && static_cast<uint32_t>(alias) < row.unitCount ? row.units[alias] : row.units[index];
}

// The index of the first record whose symbol equals the text, or unitCount.
uint32_t FirstEqual(const SFunctionCodeRow& row, const char* symbol) {
  uint32_t i = 0;
  while (i < row.unitCount && std::strcmp(row.units[i].Symbol, symbol) != 0) ++i;
  return i;
}

}  // namespace

const SFunctionCodeRow* FindFunctionCodeRow(uint32_t code) {
  const SFunctionCodeRow* remembered = nullptr;
  for (const SFunctionCodeRow& row : FunctionCodeTable) {
    // The end row is recognised by its quantity alone, so a code with that same quantity finds no
    // row.
    if (Quantity(row.code) == Quantity(kFunctionCodeEndRow)) break;
    if (Quantity(row.code) != Quantity(code)) continue;
    if (Object(row.code) != 0 && Object(row.code) != Object(code)) continue;
    // The first acceptable row wins, so a row with position 0 placed ahead of an exact one hides
    // it.
    if (Position(row.code) == 0 || Position(row.code) == Position(code)) return &row;
    remembered = &row;
  }
  return remembered;
}

const SUnitDescriptor& FindUnitDescriptor(uint32_t code, const char* symbol) {
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row || !symbol || row->unitCount == 0) return EmptyUnitDescriptor;
  const uint32_t i = FirstEqual(*row, symbol);
  return i < row->unitCount ? Resolved(*row, i) : row->units[0];
}

std::string NarrowUnitText(const std::u16string& unit) {
  std::string narrow;
  narrow.reserve(unit.size());
  // Lossy above U+00FF: U+0142 becomes 0x42 and would compare equal to the letter B.
  for (const char16_t c : unit) narrow.push_back(static_cast<char>(c & 0xFF));
  return narrow;
}

// Going through unsigned char keeps byte 0xB0 as U+00B0; a signed char would be sign-extended to
// U+FFB0.
std::u16string WideUnitSymbol(const SUnitDescriptor& record) {
  std::u16string wide;
  for (const char* p = record.Symbol; *p && p < record.Symbol + sizeof record.Symbol; ++p)
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return wide;
}

std::u16string CatalogueDefaultUnit(uint32_t code) {
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  return row && row->unitCount ? WideUnitSymbol(row->units[0]) : std::u16string();
}

std::u16string CatalogueNormalizeUnit(uint32_t code, const std::u16string& unit) {
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row || row->unitCount == 0) return WideUnitSymbol(EmptyUnitDescriptor);
  const uint32_t i = FirstEqual(*row, NarrowUnitText(unit).c_str());
  return WideUnitSymbol(Resolved(*row, i < row->unitCount ? i : 0));
}

int32_t CatalogueUnitDecimals(uint32_t code, const std::u16string& unit) {
  return CatalogueUnitDescriptor(code, unit).DefaultDecimals;
}

int32_t CatalogueMaxDecimals(uint32_t code, const std::u16string& unit) {
  return CatalogueUnitDescriptor(code, unit).MaxDecimals;
}

int32_t CatalogueMinDecimals(uint32_t code, const std::u16string& unit) {
  return CatalogueUnitDescriptor(code, unit).MinDecimals;
}

int32_t CatalogueClampDecimals(uint32_t code, const std::u16string& unit, int32_t n) {
  const SUnitDescriptor& d = CatalogueUnitDescriptor(code, unit);
  // An n outside the limits yields the default, not the nearer bound: with limits 0 to 3 and
  // default 1, 5 becomes 1.
  return d.MinDecimals <= n && n <= d.MaxDecimals ? n : d.DefaultDecimals;
}

void CatalogueListUnits(uint32_t code, std::vector<std::u16string>& units) {
  units.clear();
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row) return;
  for (uint32_t i = 0; i < row->unitCount; ++i)
    if (row->units[i].AliasIndex == -1) units.push_back(WideUnitSymbol(row->units[i]));
}

void CatalogueMapUnits(uint32_t code, std::map<std::u16string, std::u16string>& units, bool skipAliases) {
  units.clear();
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row) return;
  for (uint32_t i = 0; i < row->unitCount; ++i) {
    const SUnitDescriptor& d = row->units[i];
    if (d.AliasIndex == -1)
      units[WideUnitSymbol(d)] = WideUnitSymbol(d);
    else if (!skipAliases)
      units[WideUnitSymbol(d)] = WideUnitSymbol(Resolved(*row, i));
  }
}

const SUnitDescriptor& CatalogueUnitDescriptor(uint32_t code, const std::u16string& unit) {
  return FindUnitDescriptor(code, NarrowUnitText(unit).c_str());
}

SUnitDescriptor CatalogueConversion(uint32_t code, const std::u16string& from, const std::u16string& to) {
  SUnitDescriptor conversion{};
  const std::string source = NarrowUnitText(from);
  const std::string target = NarrowUnitText(to);
  if (source == target) return conversion;
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row) return conversion;
  const SUnitDescriptor* s = nullptr;
  const SUnitDescriptor* t = nullptr;
  for (uint32_t i = 0; i < row->unitCount && !(s && t); ++i) {
    const char* symbol = row->units[i].Symbol;
    if (!s && source == symbol)
      s = &Resolved(*row, i);
    else if (!t && target == symbol)
      t = &Resolved(*row, i);
  }
  if (!s || !t) return conversion;
  // A record maps a common base to its unit as base * Scale + Offset, so the source is undone
  // before the target is applied. From Scale 1, Offset 0 to 1.8 and 32 gives 1.8 and 32; the way
  // back gives about 0.556 and -17.8. The source Scale must not be zero.
  conversion.Scale = t->Scale / s->Scale;
  conversion.Offset = t->Offset - (s->Offset * t->Scale) / s->Scale;
  return conversion;
}
