#pragma once
// Unit lookups by a unit text in its two forms, over the function code table: textA is the
// text's narrow form (the low byte of each character), compared with narrow symbols; textB its
// 16-bit form (two bytes per character, high byte first), compared with 16-bit symbols.
#include <cstdint>
#include <string>

#include "units/unit_catalogue.h"

// The first matching record of the code's row, its redirect followed; with no match the row's
// first record, its redirect followed too; the empty record for a code without a row.
const SUnitDescriptor& FindUnitDescriptorBySymbols(uint32_t code, const std::string& textA,
                                                   const std::string& textB);

enum class UnitDecimals { Default, Max, Min };

// The decimals of the record FindUnitDescriptorBySymbols chooses, except that with no match
// the row's first record's own decimals answer (its redirect not followed); 0 without a row.
int32_t FindUnitDecimals(uint32_t code, const std::string& textA, const std::string& textB,
                         UnitDecimals which);

// A text's 16-bit form.
std::string SixteenBitUnitText(const std::u16string& text);
