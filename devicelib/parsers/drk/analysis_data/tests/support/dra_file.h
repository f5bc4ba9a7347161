/*
 * Loads the whole file into memory and walks it once with a single running offset: channel
 * records, then lap records, then samples, each block starting where the previous one ended.
 */
#pragma once
// Reads "ANALYSIS.DRA" as its writer lays it out, for tests: header, channel records, lap
// records and each channel's sample region.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/devicelib/byte_append.h"

namespace analysis_test {

// Copies the bytes instead of casting the pointer, so offset need not be aligned; the caller must
// keep offset + sizeof(T) within b.
template <typename T>
T At(const Bytes& b, size_t offset) {
  T v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct DraChannel {
  std::string name;
  int32_t slot;
  uint32_t samples;
  std::vector<uint16_t> values;
};

struct DraLap {
  uint32_t start, duration;
  int16_t number;
  uint32_t samples;
  uint8_t type;
  uint16_t flags;
};

struct DraFile {
  Bytes bytes;
  int16_t channelCount = 0;
  int16_t lapCount = 0;
  std::vector<DraChannel> channels;
  std::vector<DraLap> laps;

  explicit DraFile(const std::string& path) : bytes(ReadAll(path)) {
    // A missing or shorter file leaves both counts 0 and both vectors empty.
    if (bytes.size() < 2188) return;
    channelCount = At<int16_t>(bytes, 96);
    lapCount = At<int16_t>(bytes, 98);
    size_t at = 2188;
    for (int16_t i = 0; i < channelCount; ++i, at += 1028) {
      DraChannel c;
      c.name = std::string(reinterpret_cast<const char*>(bytes.data() + at));
      c.slot = At<int32_t>(bytes, at + 664);
      c.samples = At<uint32_t>(bytes, at + 76);
      channels.push_back(c);
    }
    // With 2 channels and 1 lap, laps start at 2188 + 2 * 1028 = 4244 and samples at 4244 + 264 =
    // 4508.
    for (int16_t i = 0; i < lapCount; ++i, at += 264) {
      laps.push_back({At<uint32_t>(bytes, at), At<uint32_t>(bytes, at + 4), At<int16_t>(bytes, at + 16),
                      At<uint32_t>(bytes, at + 36), bytes[at + 40], At<uint16_t>(bytes, at + 42)});
    }
    for (DraChannel& c : channels) {
      // A file that ends early stops the loop, so values can hold fewer entries than samples
      // states.
      for (uint32_t k = 0; k < c.samples && at + 2 <= bytes.size(); ++k, at += 2)
        c.values.push_back(At<uint16_t>(bytes, at));
    }
  }
};

}  // namespace analysis_test
