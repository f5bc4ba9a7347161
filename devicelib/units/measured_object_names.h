#pragma once
// Display names of physical quantities (1 to 50) and measured objects (1 to 102); any other
// value, 0 included, gives the empty text.
#include <cstdint>
#include <string>

std::u16string FidQuantityName(int32_t quantity);
std::u16string FidObjectName(int32_t object);
