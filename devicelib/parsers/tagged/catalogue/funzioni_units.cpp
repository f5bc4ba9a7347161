// The catalogue's family and unit operations.
#include <cstring>

#include "core/channels/channel_descriptor.h"
#include "foundation/text/encoding.h"
#include "parsers/tagged/catalogue/funzioni.h"
#include "parsers/tagged/catalogue/position_variants.h"
#include "parsers/tagged/converters/converter.h"
#include "parsers/tagged/converters/packet_fields.h"
#include "parsers/tagged/converters/unit_lookup.h"
#include "units/measured_object_code.h"
#include "units/unit_catalogue.h"

// A negative WideSymbolLength leaves the work to WideUnitSymbol. Otherwise it counts the bytes of
// a symbol stored as 16-bit units, high byte first: 0x00 0xB0 gives U+00B0. The count is cut to
// the size of Symbol to stay inside the array, an odd last byte is ignored and zero units are
// dropped.
std::u16string UnitSymbolText(const SUnitDescriptor& unit) {
  if (unit.WideSymbolLength < 0) return WideUnitSymbol(unit);
  std::u16string out;
  const size_t n = static_cast<size_t>(unit.WideSymbolLength) < sizeof unit.Symbol
                       ? static_cast<size_t>(unit.WideSymbolLength)
                       : sizeof unit.Symbol;
  for (size_t i = 0; i + 1 < n; i += 2) {
    const char16_t ch = static_cast<char16_t>((static_cast<unsigned char>(unit.Symbol[i]) << 8) |
                                              static_cast<unsigned char>(unit.Symbol[i + 1]));
    if (ch != 0) out.push_back(ch);
  }
  return out;
}

namespace {

std::u16string Widen(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
  return out;
}

// Every field of the pattern that is set must equal the code's.
bool PacketFieldMatches(uint32_t pattern, uint32_t code) {
  if (pattern == 0) return false;
  if (FidQuantityOf(pattern) && FidQuantityOf(pattern) != FidQuantityOf(code)) return false;
  if (FidObjectOf(pattern) && FidObjectOf(pattern) != FidObjectOf(code)) return false;
  if (FidPositionOf(pattern) && FidPositionOf(pattern) != FidPositionOf(code)) return false;
  // Tested one way only: a pattern with bit 22 set needs a numbered code, but a pattern without it
  // accepts numbered codes too.
  if ((pattern & (1u << 22)) && !(code & (1u << 22))) return false;
  for (uint32_t shift : {20u, 23u, 25u, 27u}) {
    const uint32_t field = (pattern >> shift) & 3;
    if (field && field != ((code >> shift) & 3)) return false;
  }
  return true;
}

// Zero fields of the pattern accept anything, yet a pattern of 0 matches nothing. Unlike
// PacketFieldMatches, this does not look at the in/out, number and side bits.
bool CodeMatches(uint32_t pattern, uint32_t code) {
  return pattern != 0 && (FidQuantityOf(pattern) == 0 || FidQuantityOf(pattern) == FidQuantityOf(code)) &&
         (FidObjectOf(pattern) == 0 || FidObjectOf(pattern) == FidObjectOf(code)) &&
         (FidPositionOf(pattern) == 0 || FidPositionOf(pattern) == FidPositionOf(code));
}

// Bounds the walk in FindDescriptor when no entry with quantity 51 turns up among the first 257.
constexpr uint32_t kMaxPacketFieldsTried = 257;

}  // namespace

// Built on the first call and shared by its callers, including the cursors of the First/Next
// walks, so walks from different places affect each other.
CFunzioni& CFunzioni::Instance() {
  static CFunzioni instance;
  return instance;
}

IFunzioni* CreateFunzioni(const SChannelDescriptor* descriptors, uint64_t count) {
  return new CFunzioni(descriptors, count);
}

// The first match in descriptor order wins. A packet descriptor (quantity 26) is tried by the
// fields of its table first, and a hit returns the packet's descriptor, not the field. Its own
// code is compared afterwards, so a pattern can also name the packet itself.
const SChannelDescriptor* CFunzioni::FindDescriptor(uint32_t pattern) {
  if (!descriptors_) return nullptr;
  for (uint64_t i = 0; i < count_; ++i) {
    const SChannelDescriptor& d = descriptors_[i];
    const uint32_t c = d.fp_code;
    if (FidQuantityOf(c) == 26) {
      if (const SPacketField* table = GetPacketFieldTable(FidObjectOf(c), FidPositionOf(c))) {
        for (uint32_t k = 0; k < kMaxPacketFieldsTried && FidQuantityOf(table[k].code) != 51; ++k)
          if (PacketFieldMatches(pattern, table[k].code)) return &d;
      }
    }
    if (CodeMatches(pattern, c)) return &d;
  }
  return nullptr;
}

uint32_t CFunzioni::GetFamilyCode(uint32_t code) {
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  return row ? row->code : 0;
}

// The own symbol of the family's first unit: its redirect is not followed.
std::u16string CFunzioni::GetDefaultUnit(uint32_t code) {
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  return UnitSymbolText(row && row->unitCount ? row->units[0] : EmptyUnitDescriptor);
}

// A retry with the bare quantity could only find a row the full code already finds.
std::u16string CFunzioni::GetDefaultUnitOrGeneric(uint32_t code) {
  return GetDefaultUnit(code);
}

// The text is passed in both its narrow and its 16-bit form because unit symbols are stored in
// either way, as UnitSymbolText shows.
std::u16string CFunzioni::GetValidUnit(uint32_t code, const std::u16string& unit) {
  return UnitSymbolText(FindUnitDescriptorBySymbols(code, NarrowUnitText(unit), SixteenBitUnitText(unit)));
}

int32_t CFunzioni::GetDefaultDecimals(uint32_t code, const std::u16string& unit) {
  return FindUnitDecimals(code, NarrowUnitText(unit), SixteenBitUnitText(unit), UnitDecimals::Default);
}

int32_t CFunzioni::GetMaxDecimals(uint32_t code, const std::u16string& unit) {
  return FindUnitDecimals(code, NarrowUnitText(unit), SixteenBitUnitText(unit), UnitDecimals::Max);
}

int32_t CFunzioni::GetMinDecimals(uint32_t code, const std::u16string& unit) {
  return FindUnitDecimals(code, NarrowUnitText(unit), SixteenBitUnitText(unit), UnitDecimals::Min);
}

// Both limits are allowed values. A number outside them is replaced by the unit's default, not
// moved to the nearer limit.
int32_t CFunzioni::ValidateDecimals(uint32_t code, const std::u16string& unit, int32_t decimals) {
  if (GetMinDecimals(code, unit) <= decimals && decimals <= GetMaxDecimals(code, unit)) return decimals;
  return GetDefaultDecimals(code, unit);
}

// 0x1203, the vertical acceleration of the base specials, splits into quantity 3 and object 36 and
// so gets -1; other pairs get 0.
float CFunzioni::GetValueOffset(uint32_t code) {
  return (FidQuantityOf(code) == 3 && FidObjectOf(code) == 36) ? -1.0f : 0.0f;
}

void CFunzioni::ListUnits(uint32_t code, std::vector<std::u16string>& list) {
  CatalogueListUnits(code, list);
}

void CFunzioni::GetUnitMap(uint32_t code, std::map<std::u16string, std::u16string>& map,
                           bool skipRedirected) {
  CatalogueMapUnits(code, map, skipRedirected);
}

const SUnitDescriptor* CFunzioni::GetUnitDescriptor(uint32_t code, const std::u16string& unit) {
  return &FindUnitDescriptor(code, NarrowUnitText(unit).c_str());
}

SUnitDescriptor CFunzioni::GetConversion(uint32_t code, const std::u16string& source,
                                         const std::u16string& target) {
  return CatalogueConversion(code, source, target);
}

// The caller owns the new converter. The unit record is handed over by address, not as a copy made
// here.
CConverter* CFunzioni::CreateConverter(const SChannelDescriptor& descriptor, uint32_t code,
                                       const std::u16string& unit, bool offsetIsZero, uint32_t decimals,
                                       uint32_t fillMode, uint32_t width) {
  const SUnitDescriptor& record = FindUnitDescriptor(code, NarrowUnitText(unit).c_str());
  return new CConverter(descriptor, code, &record, offsetIsZero, decimals, fillMode, width);
}

void CFunzioni::BuildQuantityTree(QuantityTree& tree, const std::set<uint32_t>& codes,
                                  const std::set<uint32_t>* filter) {
  tree.clear();
  // An empty filter counts as none. This has to happen before the loop, where the mere presence of
  // a filter also loosens the position test.
  if (filter && filter->empty()) filter = nullptr;
  for (const SFunctionCodeRow& row : FunctionCodeTable) {
    if (row.code == kFunctionCodeEndRow) break;
    bool taken = codes.empty();
    // A row is taken if one of the codes fits it; no codes at all take the whole table. Quantities
    // must be equal. An object of 0 in the code also fits rows with matchLevel up to 1, and a
    // position of 0 fits rows up to level 2, or of whatever level when a filter is given.
    for (auto k = codes.begin(); !taken && k != codes.end(); ++k)
      taken = FidQuantityOf(*k) == FidQuantityOf(row.code) &&
              (FidObjectOf(*k) == FidObjectOf(row.code) || (FidObjectOf(*k) == 0 && row.matchLevel <= 1)) &&
              (FidPositionOf(*k) == FidPositionOf(row.code) ||
               (FidPositionOf(*k) == 0 && (row.matchLevel <= 2 || filter != nullptr)));
    if (!taken) continue;
    // The entry is made before the filter is applied, so a quantity whose codes are all filtered
    // out stays in the tree with an empty list.
    auto& entry = tree[static_cast<int32_t>(FidQuantityOf(row.code))];
    auto add = [&](uint32_t code, const char* name) {
      if (filter && !filter->count(code)) return;
      entry.emplace_back(code, Widen(name));
    };
    const std::span<const SPositionVariant> variants = PositionVariantsOf(row.code);
    if (variants.empty()) {
      add(row.code, row.name);
      continue;
    }
    // Variants replace the row's own entry, with their position put into bits 15-19. Row 0x10
    // gives 0x68010 (13, Vehicle Spd) and 0x70010 (14, Wheel Spd). The filter sees these new
    // codes, not the row's.
    for (const SPositionVariant& variant : variants)
      add((row.code & ~(0x1Fu << 15)) | ((static_cast<uint32_t>(variant.position) & 0x1F) << 15),
          variant.name);
  }
}

// The outputs are reset first, so an unknown code or a position without a variant leaves empty
// maps and -1 twice. The map keys are code detail values, which orders the names by value and not
// as they stand in the variant's list.
void CFunzioni::GetPositionDetails(uint32_t code, std::map<int32_t, std::u16string>& listB,
                                   std::map<int32_t, std::u16string>& listA, int32_t& first,
                                   int32_t& second) {
  listB.clear();
  listA.clear();
  first = -1;
  second = -1;
  const SFunctionCodeRow* row = FindFunctionCodeRow(code);
  if (!row) return;
  for (const SPositionVariant& variant : PositionVariantsOf(row->code)) {
    if (static_cast<uint32_t>(variant.position) != FidPositionOf(code)) continue;
    for (int32_t i = 0; i < variant.countB; ++i) listB[variant.listB[i].value] = Widen(variant.listB[i].name);
    for (int32_t i = 0; i < variant.countA; ++i) listA[variant.listA[i].value] = Widen(variant.listA[i].name);
    first = variant.first;
    second = variant.second;
    return;
  }
}

void CFunzioni::ListQuantityUnits(std::vector<std::pair<int32_t, std::u16string>>& list) {
  list.clear();
  for (const SFunctionCodeRow& row : FunctionCodeTable) {
    if (FidQuantityOf(row.code) == 51) break;
    for (uint32_t i = 0; i < row.unitCount; ++i) {
      const SUnitDescriptor& unit = row.units[i];
      // strnlen keeps the read inside Symbol even when the text fills the array without a
      // terminator. A quantity appears once per unit of each of its rows, so it can repeat.
      list.emplace_back(static_cast<int32_t>(FidQuantityOf(row.code)),
                        Utf8ToWStr(std::string(unit.Symbol, strnlen(unit.Symbol, sizeof unit.Symbol))));
    }
  }
}
