#pragma once
// The per-sample engine-limiter count of one run: seconds with the engine speed above the
// limit, counted once the speed has crossed the limit by less than the jump threshold and
// pts_number samples in a row lie above it.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "parsers/drk/post_processing/measure_series.h"
#include "parsers/drk/post_processing/settings_files.h"

namespace drk_post {

// A window longer than this is refused as one that cannot be allocated.
inline constexpr uint32_t kLargestLimiterWindow = uint32_t{1} << 20;

// Fills the run's samples of out (one per its period from runStart / P, for runDuration / P
// samples, cut at out's end) with the running seconds and answers the run's total, counted over
// the whole run (past out's end for no longer than out itself); none when the window of
// pts_number samples cannot be had. pts_number must be 3 or more.
std::optional<float> CountOverLimiter(const MeasureSeries& engine, const MeasureSeries& out,
                                      uint64_t runStartMs, uint64_t runDurationMs,
                                      const FmiLimiterSettings& settings);

}  // namespace drk_post
