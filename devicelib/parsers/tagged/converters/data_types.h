#pragma once
// Channel data types: the descriptor's fmt field says how one sample is laid out.
#include <cstdint>

// Bytes of one sample of the data type; 0 for types without a fixed size.
uint32_t DataTypeSize(uint32_t dataType);

// Bytes of one sample that the type's value and text conversions read: a time in ms laid out in
// 12 bytes is read from its first 4, a title or an invalid type reads none.
uint32_t SampleBytesRead(uint32_t dataType);
// Bytes of one sample that the type's value conversion reads: what a sample must hold for its
// channel to be read (its texts may read more).
uint32_t ValueBytesRead(uint32_t dataType);
