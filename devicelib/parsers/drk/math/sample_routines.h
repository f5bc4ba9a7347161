#pragma once
// Small sample routines of the DRK reader: resampling onto another period, the distance at a
// time, and the word reader of the version-500 analysis stream.
#include <cstdint>
#include <span>

// Series s of m samples every d ms, from sample a, onto period c ms: n values into out. Only the
// available values are written, the rest stay 0; a first sample beyond the series or a period
// of 0 gives zeros.
void ResampleSeries(const float* s, uint32_t m, int16_t d, uint32_t a, int16_t c, float* out, uint32_t n);

// The distance at time t ms in a table of one distance per 100 ms; 0 for an empty table, the
// one distance for a table of one.
float DistanceAt(std::span<const float> table, uint32_t t);

// Reads two-byte words from the current 1 MiB window of the analysis stream.
struct AnalysisWordReader {
  static constexpr uint32_t kWindowSize = 1048576;
  std::span<const uint8_t> window;
  uint32_t position = 0;
  uint8_t lastBytes[2] = {0, 0};
  uint16_t word = 0;
  uint8_t sum = 0;
  uint8_t previousSum = 0;
  int32_t step = 0;
  int32_t pendingStep = 0;

  // 1 with the next word read; 0 when the window is used up (the step then becomes the pending one).
  int NextWord();
};
