#pragma once
// The plain byte sum that logger files of both kinds use as a checksum.
#include <cstdint>

// The 16-bit sum of the bytes.
uint16_t ByteSum16(const uint8_t* bytes, uint64_t length);
