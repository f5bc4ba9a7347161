/*
 * Builds zero-filled channel descriptors and ready unit records, so a test names just the fields
 * it varies.
 */
#pragma once
// Channel descriptors and unit records for converter tests.
#include <cstring>

#include "core/channels/channel_descriptor.h"
#include "units/unit_descriptor.h"

inline SChannelDescriptor MakeDescriptor(uint32_t fmt, uint32_t code = 0x11, uint32_t valueOffset = 0) {
  SChannelDescriptor d;
  std::memset(&d, 0, sizeof d);
  d.fmt = fmt;
  d.fp_code = code;
  d.value_offset = valueOffset;
  return d;
}

inline SUnitDescriptor MakeUnit(float scale, float offset, const char* symbol = "u") {
  SUnitDescriptor u;
  // Init takes the offset before the scale, so MakeUnit(2, 1) means scale 2, offset 1.
  return SUnitDescriptor::Init(u, symbol, symbol, offset, scale, 2, 3, 0, -1, -1);
}
