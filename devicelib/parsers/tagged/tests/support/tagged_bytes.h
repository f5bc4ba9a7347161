#pragma once
// A tagged file encoded byte by byte from the format's description alone (not with the repo's
// builder, which shares the reader's reading of it): tags, channel descriptors and packets.
#include <cstdint>
#include <cstring>
#include <vector>

namespace tagged_bytes {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutBytes(Bytes& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
inline Bytes Le(uint64_t value, int size) {
  Bytes out;
  Put(out, value, size);
  return out;
}
inline Bytes F32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Le(bits, 4);
}

// '<' 'h' name(4, NUL padded) length(u32) version '>' payload '<' name(4) sum(u16) '>'.
inline Bytes Tag(const char* name, const Bytes& payload, uint8_t version = 1) {
  Bytes out{'<', 'h'};
  char padded[4] = {};
  std::memcpy(padded, name, std::strlen(name));
  for (char c : padded) out.push_back(static_cast<uint8_t>(c));
  Put(out, payload.size(), 4);
  out.push_back(version);
  out.push_back('>');
  PutBytes(out, payload);
  out.push_back('<');
  for (char c : padded) out.push_back(static_cast<uint8_t>(c));
  uint32_t sum = 0;
  for (uint8_t b : payload) sum += b;
  Put(out, sum & 0xFFFF, 2);
  out.push_back('>');
  return out;
}

struct Channel {
  uint16_t id;
  uint32_t code;
  uint32_t dataType;
  uint32_t sampleSize;
  const char* name;
  uint32_t periodUs = 100000;
  uint32_t acquired = 1;
};

// The 112-byte channel descriptor.
inline Bytes Descriptor(const Channel& c) {
  Bytes d(112, 0);
  auto at = [&d](size_t offset, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) d[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  at(0, c.id, 2);
  at(12, c.code, 4);
  at(20, c.dataType, 4);
  std::memcpy(d.data() + 32, c.name, std::strlen(c.name));
  at(64, c.periodUs, 4);
  at(72, c.sampleSize, 4);
  at(84, 0, 4);  // raw data type: present
  at(92, c.acquired, 4);
  return d;
}

inline Bytes Packet(char kind, uint32_t timeMs, uint16_t index, const Bytes& body) {
  Bytes out{'(', static_cast<uint8_t>(kind)};
  Put(out, timeMs, 4);
  Put(out, index, 2);
  PutBytes(out, body);
  out.push_back(')');
  return out;
}
inline Bytes Multi(uint32_t timeMs, uint16_t index, uint16_t count, const Bytes& samples) {
  Bytes body = Le(count, 2);
  PutBytes(body, samples);
  return Packet('M', timeMs, index, body);
}
// Fragment header: number bits 0-9, last bit 10, id bits 11-19, kind bits 20-23.
inline uint32_t FragmentHeader(uint32_t number, bool last, uint32_t id, uint32_t kind) {
  return number | (last ? 1u << 10 : 0u) | (id << 11) | (kind << 20);
}
inline Bytes FragmentWithLength(uint32_t header, const Bytes& data) {
  Bytes out{'(', 'c'};
  Put(out, header, 4);
  out.push_back(static_cast<uint8_t>(data.size()));
  PutBytes(out, data);
  out.push_back(')');
  return out;
}
inline Bytes FragmentWithTerminator(uint32_t header, const Bytes& data) {
  Bytes out{'(', 'C'};
  Put(out, header, 4);
  PutBytes(out, data);
  out.push_back(')');
  return out;
}

}  // namespace tagged_bytes
