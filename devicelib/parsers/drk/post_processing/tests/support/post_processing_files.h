#pragma once
// ".drk" files for the post-processing tests, loaded through the real loader with a library
// folder of their own: the builder's measures, laps and runs, and the logger id at header
// offset 143 (which the builder leaves 0), with the group sum of versions 600 and 700 kept sound.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"

namespace drk_post_test {

inline void SetLoggerId(Bytes& bytes, uint16_t version, uint32_t id) {
  const size_t header = version >= 600 ? 32 : 0;
  uint32_t delta = 0;
  for (size_t k = 0; k < 4; ++k) {
    const uint8_t before = bytes[header + 143 + k];
    const uint8_t after = static_cast<uint8_t>(id >> (8 * k));
    delta += static_cast<uint32_t>(after) - static_cast<uint32_t>(before);
    bytes[header + 143 + k] = after;
  }
  if (version >= 600) {
    uint32_t sum = 0;
    std::memcpy(&sum, bytes.data() + 4, 4);
    sum += delta;
    std::memcpy(bytes.data() + 4, &sum, 4);
  }
}

// A stored measure whose samples are its raw values (loads use the raw mode), unfiltered.
inline drk_test::Measure Stored(const std::string& name, int16_t rateCode, const std::vector<int16_t>& raw) {
  drk_test::Measure m;
  m.name = name;
  m.unit = "u";
  m.sensorCode = 7;
  m.rateCode = rateCode;
  m.filterFlags = 0x400;
  m.raw = raw;
  return m;
}

// A limiter measure (math kind 12) stored in the file itself, at 50 Hz.
inline drk_test::Measure StoredLimiterMeasure(uint32_t samples) {
  drk_test::Measure fmi;
  fmi.name = "FMI_Limiter";
  fmi.math = true;
  fmi.mathKind = 12;
  fmi.rateCode = 4;
  fmi.mathSamples = samples;
  return fmi;
}

inline std::vector<float> SamplesOf(const CDRK& drk, int32_t i) {
  const float* s = drk.Samples(i);
  return s ? std::vector<float>(s, s + drk.SampleCount(i)) : std::vector<float>{};
}

inline std::vector<std::string> NamesOf(const CDRK& drk) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < drk.MeasureCount(); ++i)
    names.emplace_back(reinterpret_cast<const char*>(drk.Measure(i)));
  return names;
}

inline int32_t IndexOf(const CDRK& drk, const std::string& name) {
  const std::vector<std::string> names = NamesOf(drk);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace drk_post_test
