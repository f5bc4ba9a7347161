#pragma once
// The ".drk" fuzz targets' mutator. Random changes rarely keep the group and record sums of a
// version-600/700 file right, so the counts, rates and durations behind them stay unfuzzed:
// after libFuzzer's own change, a field the reader sizes its work by is set now and then to a
// value at an edge, and the sums are refreshed, most of the time, so the change is read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "parsers/drk/loader/tests/support/drk_sums.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace drk_fuzz {

struct Field {
  size_t at;     // from the record's start
  size_t width;  // 2 or 4
};

constexpr size_t kHeaderAt = 32, kSessionAt = kHeaderAt + 150, kBodyAt = 3 * 32 + 150 + 874 + 360 + 664 + 128;
constexpr size_t kMeasureBytes = 32 + 668 + 356, kLapBytes = 32 + 134 + 122;

// Header: duration, float size, measure, lap, stored and math counts, raw size.
constexpr Field kHeaderFields[] = {{88, 4}, {92, 4}, {96, 2}, {98, 2}, {100, 2}, {102, 2}, {121, 4}};
// Session block: run and extra counts.
constexpr Field kSessionFields[] = {{18, 2}, {22, 2}};
// Measure record: sensor code, kind, rate code, sample count, math kind.
constexpr Field kMeasureFields[] = {{64, 2}, {68, 2}, {70, 2}, {72, 4}, {662, 2}};
// Lap record: start, duration, number, samples, run, true lap time.
constexpr Field kLapFields[] = {{0, 4}, {4, 4}, {16, 2}, {34, 4}, {83, 2}, {118, 4}};

constexpr uint32_t kEdges[] = {0,      1,      2,      7,       15,         16,          255,
                               0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};

inline uint16_t Load16(const uint8_t* data, size_t size, size_t at) {
  uint16_t v = 0;
  if (at + 2 <= size) std::memcpy(&v, data + at, 2);
  return v;
}

inline void SetField(uint8_t* data, size_t size, size_t at, size_t width, uint32_t value) {
  if (at + width > size) return;
  if (width == 2) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(data + at, &v, 2);
  } else {
    std::memcpy(data + at, &value, 4);
  }
}

// One field of the header, the session block, a measure or a lap set to an edge value or a
// random one.
inline void SetOneField(uint8_t* data, size_t size, uint32_t random) {
  const uint32_t value =
      (random >> 16) % 4 == 0 ? random * 2654435761u : kEdges[(random >> 4) % std::size(kEdges)];
  const size_t measures =
      static_cast<int16_t>(Load16(data, size, kHeaderAt + 96)) > 0 ? Load16(data, size, kHeaderAt + 96) : 0;
  const size_t laps =
      static_cast<int16_t>(Load16(data, size, kHeaderAt + 98)) > 0 ? Load16(data, size, kHeaderAt + 98) : 0;
  switch (random % 4) {
    case 0: {
      const Field f = kHeaderFields[(random >> 8) % std::size(kHeaderFields)];
      SetField(data, size, kHeaderAt + f.at, f.width, value);
      break;
    }
    case 1: {
      const Field f = kSessionFields[(random >> 8) % std::size(kSessionFields)];
      SetField(data, size, kSessionAt + f.at, f.width, value);
      break;
    }
    case 2:
      if (measures > 0) {
        const Field f = kMeasureFields[(random >> 8) % std::size(kMeasureFields)];
        const size_t record = kBodyAt + 32 + ((random >> 24) % measures) * kMeasureBytes;
        SetField(data, size, record + f.at, f.width, value);
      }
      break;
    default:
      if (laps > 0) {
        const Field f = kLapFields[(random >> 8) % std::size(kLapFields)];
        const size_t record = kBodyAt + 32 + measures * kMeasureBytes + ((random >> 24) % laps) * kLapBytes;
        SetField(data, size, record + f.at, f.width, value);
      }
      break;
  }
}

inline size_t Mutate(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  uint32_t random = seed * 2246822519u + 374761393u;
  random ^= random >> 15;
  size = LLVMFuzzerMutate(data, size, maxSize);
  const uint16_t version = Load16(data, size, 2);
  if (version != 600 && version != 700) return size;
  if (random % 2 == 0) SetOneField(data, size, random >> 1);
  // A sum left wrong now and then keeps the refusal of wrong sums fuzzed too.
  if (random % 16 != 1) drk_test::RefreshDrkSums(data, size);
  return size;
}

}  // namespace drk_fuzz

// One definition per fuzz target: include this header in one source of the target only.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return drk_fuzz::Mutate(data, size, maxSize, seed);
}
