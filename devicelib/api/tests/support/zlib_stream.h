#pragma once
// Compressed logger files for the tests: one zlib stream made with zlib itself.
#include <zlib.h>

#include <random>
#include <string>

#include "foundation/tests/temp_folder.h"

inline std::string ZlibCompress(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), level);
  out.resize(size);
  return out;
}

// Bytes that compress poorly, so that both sides of the inflation span several buffers.
inline std::string NoisyBytes(size_t size, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i % 3 == 0 ? random() : i / 1000);
  return data;
}
