#pragma once
// Puts every mapped channel onto one time base: the reference channel's own time stamps,
// each channel taking its nearest sample within a fixed tolerance.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "fof_parser/imported_session.h"

namespace pacewise::fof {

inline constexpr double kResampleTolerance = 0.15;  // seconds, inclusive
inline constexpr double kFallbackSampleRate = 10.0;

// The channel with the most values, the last of equals; none only for an empty list.
std::optional<std::size_t> pick_reference_channel(const std::vector<MappedChannel>& channels);

std::vector<double> relative_timestamps(const std::vector<double>& times, double t0);

// Walks the base times with a cursor that only moves forward and calls sink(i, value) for
// every base time i that has a sample within the tolerance. Linear for ascending times; a tie
// takes the later sample and a NaN distance stops the cursor.
template <typename Sink>
void resample_nearest_into(const std::vector<double>& times, const std::vector<double>& values,
                           const std::vector<double>& base, double t0, Sink&& sink) {
  const std::size_t length = values.size() < times.size() ? values.size() : times.size();
  if (length == 0) return;
  std::size_t j = 0;
  double here = times[0] - t0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const double x = base[i];
    while (j + 1 < length) {
      const double next = times[j + 1] - t0;
      if (!(std::fabs(here - x) >= std::fabs(next - x))) break;
      ++j;
      here = next;
    }
    if (std::fabs(here - x) <= kResampleTolerance) sink(i, values[j]);
  }
}

std::vector<std::optional<double>> resample_nearest(const std::vector<double>& times,
                                                    const std::vector<double>& values,
                                                    const std::vector<double>& base, double t0);

// How a speed channel's unit text converts to metres per second.
double speed_to_metres_per_second(double value, std::string_view lowered_units);

// The points of the record, one per base time. Of several channels of one key the last one
// counts; the "timestamp" channel gives points no value.
std::vector<SamplePoint> build_sample_points(const std::vector<MappedChannel>& channels,
                                             const std::vector<double>& base, double t0);

double session_duration(const std::vector<double>& base);
double session_sample_rate(std::size_t points, double duration);

// x * 10 rounded half away from zero, divided by 10.
double round_one_decimal(double x);

}  // namespace pacewise::fof
