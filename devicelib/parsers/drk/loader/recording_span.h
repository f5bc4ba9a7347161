#pragma once
// What a ".drk" file computes over its recording (math measures, the distance and the runs'
// curves) follows the longest span the file claims, but a damaged rate or lap must not stretch
// that work to weeks: a claim beyond the recording's span (twice its middle measure's) is set
// aside only when it also passes about 70 minutes, 2^22 samples at the fastest rate (1000 Hz).
// A shorter claim is what the file records, and costs little. A math measure sets a claim aside
// only when few of the samples reach that far and following it would give the math measure more
// samples than the file records (CDRK::MathSampleCount).
#include <cstdint>

inline constexpr uint64_t kCostlySpanMs = uint64_t{1} << 22;

// recordingSpanMs 0: no recording to hold the claim against.
inline bool BeyondRecording(uint64_t claimMs, uint64_t recordingSpanMs) {
  return recordingSpanMs != 0 && claimMs > recordingSpanMs && claimMs > kCostlySpanMs;
}
