#pragma once
// Sets every group and record sum of a version-600/700 ".drk" file to what its bytes add up to,
// so that a file changed after building (a count, a rate, a duration) is read past the sum
// checks. The records are walked by the counts the bytes themselves hold, as the loader walks
// them; whatever lies beyond the end is left alone. Other versions carry no sums.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace drk_test {

inline void RefreshDrkSums(uint8_t* bytes, size_t size) {
  auto load16 = [&](size_t at) -> uint16_t {
    if (at + 2 > size) return 0;
    uint16_t v;
    std::memcpy(&v, bytes + at, 2);
    return v;
  };
  const uint16_t version = load16(2);
  if (version != 600 && version != 700) return;
  size_t at = 0;
  // One 32-byte header whose word at 4 sums the bytes of the given length that follow it.
  auto sum = [&](size_t length) {
    const size_t header = at;
    at += 32;
    if (header + 32 > size) return false;
    uint32_t total = 0;
    for (size_t i = at; i < std::min(size, at + length); ++i) total += bytes[i];
    std::memcpy(bytes + header + 4, &total, 4);
    at += length;
    return true;
  };
  constexpr size_t kHeaderAt = 32, kSessionAt = 32 + 150;
  const size_t measures = static_cast<int16_t>(load16(kHeaderAt + 96)) > 0 ? load16(kHeaderAt + 96) : 0;
  const size_t laps = static_cast<int16_t>(load16(kHeaderAt + 98)) > 0 ? load16(kHeaderAt + 98) : 0;
  const size_t runs = load16(kSessionAt + 18);
  const size_t extras = load16(kSessionAt + 22);
  if (!sum(150 + 874) || !sum(360 + 664) || !sum(128)) return;
  for (size_t i = 0; i < measures; ++i)
    if (!sum(668 + 356)) return;
  for (size_t i = 0; i < laps; ++i)
    if (!sum(134 + 122)) return;
  for (size_t i = 0; i < runs; ++i)
    if (!sum(4096)) return;
  for (size_t i = 0; i < extras; ++i)
    if (!sum(64)) return;
}

}  // namespace drk_test
