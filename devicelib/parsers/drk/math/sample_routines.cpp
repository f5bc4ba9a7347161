/*
 * Linear interpolation of a sample series onto another period and of a distance table at a time,
 * and a reader of little-endian words that keeps a running byte sum. The two interpolating
 * functions hold no state; the reader carries its position and sums from call to call in its own
 * struct.
 */
#include "parsers/drk/math/sample_routines.h"

#include <algorithm>
#include <cmath>
#include <vector>

void ResampleSeries(const float* s, uint32_t m, int16_t d, uint32_t a, int16_t c, float* out, uint32_t n) {
  if (!out) return;
  if (!s || m == 0 || a >= m || d <= 0 || c <= 0) {
    std::fill(out, out + n, 0.0f);
    return;
  }
  // Ten samples every 100 ms give floor(10 * 100 / 200) = 5 values at 200 ms. The comparison with
  // n is done in float, so only a quotient below n is cast.
  const float available =
      std::floor(static_cast<float>(m - a) * static_cast<float>(d) / static_cast<float>(c));
  const uint32_t count = available < static_cast<float>(n) ? static_cast<uint32_t>(available) : n;
  // Only the values past the available ones are zeroed; the others are written once below.
  std::fill(out + count, out + n, 0.0f);
  if (c == d) {
    std::copy(s + a, s + a + count, out);
    return;
  }
  const auto period = static_cast<uint32_t>(d);
  const uint32_t h = m - 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t t = a * period + static_cast<uint32_t>(c) * i;
    const uint32_t g = t / period;
    // Past the last sample k stays at h, and next then equals k, so the last value is held. With d
    // = 100, c = 40 and i = 3, t is 120, k is 1 and the fraction 0.2.
    const uint32_t k = static_cast<uint64_t>(g) * period < static_cast<uint64_t>(h) * period ? g : h;
    const uint32_t next = std::min(k + 1, h);
    const float fraction = static_cast<float>(t - k * period) / static_cast<float>(period);
    out[i] = s[k] + (s[next] - s[k]) * fraction;
  }
}

float DistanceAt(std::span<const float> table, uint32_t t) {
  if (table.empty()) return 0.0f;
  if (table.size() == 1) return table[0];
  // At least two entries are left here, so q - 2 can't wrap. Three entries and t = 150 give i0 =
  // 1, i1 = 2 and the value halfway between them.
  const uint64_t q = table.size();
  const uint64_t step = t / 100;
  const uint64_t i0 = std::min<uint64_t>(step, q - 2);
  const uint64_t i1 = std::min<uint64_t>(step + 1, q - 1);
  return table[i0] + (table[i1] - table[i0]) * static_cast<float>(t % 100) * 0.01f;
}

int AnalysisWordReader::NextWord() {
  // A single byte left at the end is not read, and position, word and sums stay as they were.
  if (position >= kWindowSize || static_cast<uint64_t>(position) + 2 > window.size()) {
    step = pendingStep;
    return 0;
  }
  const uint8_t b0 = window[position];
  const uint8_t b1 = window[position + 1];
  lastBytes[0] = b0;
  lastBytes[1] = b1;
  position += 2;
  previousSum = sum;
  // The sum runs over all bytes read so far, modulo 256: 10, then bytes 200 and 100, gives 54.
  sum = static_cast<uint8_t>((b0 + b1 + previousSum) % 256);
  word = static_cast<uint16_t>(b1 * 256 + b0);
  return 1;
}
