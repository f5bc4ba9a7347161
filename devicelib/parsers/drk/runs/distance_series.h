#pragma once
// The distance a ".drk" file's reference speed measure integrates to: one entry per 100 ms over
// the file, and one curve per run at the measure's own period. Reads are clamped to the last
// sample, so a first lap or a run that starts late never reads beyond the speed series.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

struct DistanceReference {
  const float* samples = nullptr;  // the reference speed in the user's speed unit
  size_t count = 0;
  uint16_t periodMs = 0;
  uint16_t hz = 0;
  uint32_t firstLapStartMs = 0;
  bool device41 = false;          // the device text starts with "41"
  bool letterCode95 = false;      // the measure's sensor letter code is (95, 0)
  double inverseSpeedFactor = 1;  // user speed unit to m/s
  double distanceFactor = 1;      // metres to the user's distance unit
  // The recording's span (ms; 0: none): a series or curve claiming beyond it and beyond about
  // 70 minutes (BeyondRecording, recording_span.h) ends there, so that a damaged lap or rate
  // does not stretch the work.
  uint64_t spanLimitMs = 0;
  // The latest time the series is read at (ms). Without a span limit, a reference below 10 Hz
  // keeps its entries only up to there: a rate code without a rate (one sample per 32 s) asks
  // 320 entries a sample, and none of those after the laps is read.
  uint64_t readUpToMs = std::numeric_limits<uint64_t>::max();
};

// Empty when the reference has fewer than 2 samples, no period, or sums to less than 100. Entries
// that are kept have the values of the whole series, and the sum is judged over the whole series.
std::vector<float> BuildDistanceSeries(const DistanceReference& reference);

// The run's curve from its start: empty when the run does not end after it starts.
std::vector<float> BuildRunDistanceCurve(const DistanceReference& reference, uint32_t runStartMs,
                                         uint32_t runDurationMs);
