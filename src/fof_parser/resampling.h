#pragma once
// Puts every mapped channel onto one time base: the reference channel's own time stamps,
// each channel taking its nearest sample within a fixed tolerance.
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fof_parser/imported_session.h"

namespace pacewise::fof {

inline constexpr double kResampleTolerance = 0.15;  // seconds, inclusive
inline constexpr double kFallbackSampleRate = 10.0;

// The channel with the most values, the last of equals; none only for an empty list.
std::optional<std::size_t> pick_reference_channel(const std::vector<MappedChannel>& channels);

std::vector<double> relative_timestamps(std::span<const double> times, double t0);

// The nearest sample of one channel to a base time that only moves forward. Linear for
// ascending times; a tie takes the later sample and a NaN distance stops the cursor.
class NearestSample {
 public:
  NearestSample(std::span<const double> times, std::span<const double> values, double t0)
      : times_(times.data()),
        values_(values.data()),
        length_(values.size() < times.size() ? values.size() : times.size()),
        t0_(t0),
        here_(length_ ? times[0] - t0 : 0.0) {}

  bool empty() const { return length_ == 0; }
  // The value nearest to x when it lies within the tolerance. The cursor never moves back, so
  // x is meant to grow from call to call.
  bool near(double x, double& value) {
    while (j_ + 1 < length_) {
      const double next = times_[j_ + 1] - t0_;
      if (!(std::fabs(here_ - x) >= std::fabs(next - x))) break;
      ++j_;
      here_ = next;
    }
    if (!(std::fabs(here_ - x) <= kResampleTolerance)) return false;
    value = values_[j_];
    return true;
  }

 private:
  const double* times_;
  const double* values_;
  std::size_t length_;
  double t0_;
  double here_;
  std::size_t j_ = 0;
};

// Calls sink(i, value) for every base time i that has a sample within the tolerance.
template <typename Sink>
void resample_nearest_into(std::span<const double> times, std::span<const double> values,
                           const std::vector<double>& base, double t0, Sink&& sink) {
  NearestSample nearest(times, values, t0);
  if (nearest.empty()) return;
  double value = 0.0;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (nearest.near(base[i], value)) sink(i, value);
}

std::vector<std::optional<double>> resample_nearest(const std::vector<double>& times,
                                                    const std::vector<double>& values,
                                                    const std::vector<double>& base, double t0);

// How a speed channel's unit text converts to metres per second.
double speed_to_metres_per_second(double value, std::string_view lowered_units);

// The points of the record, one per base time. Of several channels of one key the last one
// counts; the "timestamp" channel gives points no value. Built on `workers` threads (0: as many
// as the cores serve), the same points whatever the number.
SamplePoints build_sample_points(const std::vector<MappedChannel>& channels, const std::vector<double>& base,
                                 double t0, std::size_t workers = 0);

double session_duration(const std::vector<double>& base);
double session_sample_rate(std::size_t points, double duration);

// x * 10 rounded half away from zero, divided by 10.
double round_one_decimal(double x);

}  // namespace pacewise::fof
