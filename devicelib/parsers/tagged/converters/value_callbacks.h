#pragma once
// The value and text callbacks that a converter chooses by the data type of its samples.
#include <cstdint>

#include "parsers/tagged/converters/conversion.h"

struct SChannelDescriptor;

// Sets value, double value, text and special-text callbacks of the conversion for the data type
// (the conversion's scale, offset and codes must be set). Unknown types leave no value callback
// and the default "- -" text.
void ChooseCallbacksByDataType(SConversion& conversion, uint32_t dataType);

// Value callbacks shared with the packet field tables.
float ValueGpsFixSpeed(const SConversion& c, const uint8_t* raw, uint32_t& flags);
