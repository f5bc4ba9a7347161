#pragma once
// Little-endian reads of one raw value at a byte pointer (samples need not be aligned), and the
// IEEE 754 half-precision decoding.
#include <cstdint>
#include <cstring>

template <typename T>
inline T ReadRaw(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // the library runs on little-endian machines only
  return v;
}

inline int8_t ReadI8(const uint8_t* p) {
  return static_cast<int8_t>(p[0]);
}
inline uint8_t ReadU8(const uint8_t* p) {
  return p[0];
}
inline int16_t ReadI16(const uint8_t* p) {
  return ReadRaw<int16_t>(p);
}
inline uint16_t ReadU16(const uint8_t* p) {
  return ReadRaw<uint16_t>(p);
}
inline int32_t ReadI32(const uint8_t* p) {
  return ReadRaw<int32_t>(p);
}
inline uint32_t ReadU32(const uint8_t* p) {
  return ReadRaw<uint32_t>(p);
}
inline float ReadF32(const uint8_t* p) {
  return ReadRaw<float>(p);
}
inline double ReadF64(const uint8_t* p) {
  return ReadRaw<double>(p);
}

// binary16 to float, exactly (every half value is a float); subnormals, infinities and NaN
// included.
float HalfToFloat(uint16_t bits);
