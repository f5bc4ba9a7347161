/*
 * Sums bytes modulo 65536; a 32-bit wrap leaves those low bits exact.
 */
#include "core/numeric/byte_sum.h"

uint16_t ByteSum16(const uint8_t* bytes, uint64_t length) {
  if (!bytes) return 0;
  uint32_t sum = 0;
  for (uint64_t i = 0; i < length; ++i) sum += bytes[i];
  return static_cast<uint16_t>(sum);
}
