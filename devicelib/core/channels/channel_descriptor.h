#pragma once
// The 112-byte channel descriptor of a tagged file's configuration, as the file stores it
// (little-endian, no padding). The parser copies it whole into each channel; the function
// catalogue and the converters read it unchanged.
#include <cstdint>

struct SChannelDescriptor {
  uint16_t id;  // channel index named by the packets
  uint8_t reserved2[2];
  uint16_t device_code;
  uint16_t id_in_device;  // for a GPS packet channel: the number of its GPS source
  uint32_t device_serial;
  uint32_t fp_code;  // function code: quantity bits 0-6, object 7-14, position 15-19
  uint32_t channel_type;
  uint32_t fmt;  // data type of a sample
  char short_name[8];
  char name[32];  // ends at the first NUL or after 32 bytes
  uint32_t period_us;
  uint32_t value_offset;  // byte offset of the value inside a sample
  uint32_t sample_size;
  uint32_t aux_value;
  uint32_t flags;
  uint32_t raw;  // raw data type; 255: no raw data
  uint8_t reserved88[4];
  uint32_t acquired;
  uint8_t reserved96[16];
};
static_assert(sizeof(SChannelDescriptor) == 112, "the descriptor is stored as 112 bytes");
