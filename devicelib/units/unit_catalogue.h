#pragma once
// Reading the unit groups through the function code table: the row of a code, the unit record
// for a unit text, default units, decimals, unit lists and conversions between two units of a
// code. These are the lookups that the channel function catalogue and the units manager share.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "units/unit_groups.h"

// The row of a code: the first row of its quantity whose object (0: any) matches and whose
// position is the code's or 0; failing that, the last matching row with another position.
// Bits above 19 take no part. Null when no row matches.
const SFunctionCodeRow* FindFunctionCodeRow(uint32_t code);

// The record whose Symbol equals the text (an alias replaced by the record it stands for);
// with no equal record the row's first record as it stands; with no row or no text the empty
// record. Never null.
const SUnitDescriptor& FindUnitDescriptor(uint32_t code, const char* symbol);

// The low byte of each UTF-16 unit, as the records' symbols are compared.
std::string NarrowUnitText(const std::u16string& unit);
// Each byte of a record's symbol as one UTF-16 unit.
std::u16string WideUnitSymbol(const SUnitDescriptor& record);

// The Symbol of the code's first record; empty for a code without a row.
std::u16string CatalogueDefaultUnit(uint32_t code);
// The symbol of the code's unit for the text: aliases resolved, a text the code does not offer
// (the empty text included) becomes the code's first unit. Empty for a code without a row.
std::u16string CatalogueNormalizeUnit(uint32_t code, const std::u16string& unit);
// Decimals of FindUnitDescriptor's record; 0 for a code without a row.
int32_t CatalogueUnitDecimals(uint32_t code, const std::u16string& unit);
int32_t CatalogueMaxDecimals(uint32_t code, const std::u16string& unit);
int32_t CatalogueMinDecimals(uint32_t code, const std::u16string& unit);
// n when MinDecimals <= n <= MaxDecimals of that record, else its DefaultDecimals.
int32_t CatalogueClampDecimals(uint32_t code, const std::u16string& unit, int32_t n);
// The symbols of the code's records that are no alias, in group order; emptied first.
void CatalogueListUnits(uint32_t code, std::vector<std::u16string>& units);
// Each record's symbol to itself, an alias's to the symbol it stands for unless skipAliases.
void CatalogueMapUnits(uint32_t code, std::map<std::u16string, std::u16string>& units, bool skipAliases);
const SUnitDescriptor& CatalogueUnitDescriptor(uint32_t code, const std::u16string& unit);
// Scale and offset (all other fields 0) that take a value in `from` to `to`: value * Scale +
// Offset. All zero when the texts are equal, either is not a unit of the code, or the code has
// no row: callers then leave the value as it is.
SUnitDescriptor CatalogueConversion(uint32_t code, const std::u16string& from, const std::u16string& to);
