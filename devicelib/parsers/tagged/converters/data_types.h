#pragma once
// Channel data types: the descriptor's fmt field says how one sample is laid out.
#include <cstdint>

// Bytes of one sample of the data type; 0 for types without a fixed size.
uint32_t DataTypeSize(uint32_t dataType);
