#include "fof_parser/resampling.h"

#include <array>
#include <cmath>
#include <string>

#include "fof_parser/unicode_text.h"

namespace pacewise::fof {

std::optional<std::size_t> pick_reference_channel(const std::vector<MappedChannel>& channels) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < channels.size(); ++i)
    if (!best || channels[i].values.size() >= channels[*best].values.size()) best = i;
  return best;
}

std::vector<double> relative_timestamps(const std::vector<double>& times, double t0) {
  std::vector<double> out;
  out.reserve(times.size());
  for (double t : times) out.push_back(t - t0);
  return out;
}

std::vector<std::optional<double>> resample_nearest(const std::vector<double>& times,
                                                    const std::vector<double>& values,
                                                    const std::vector<double>& base, double t0) {
  std::vector<std::optional<double>> out(base.size());
  resample_nearest_into(times, values, base, t0, [&](std::size_t i, double v) { out[i] = v; });
  return out;
}

double speed_to_metres_per_second(double value, std::string_view lowered_units) {
  auto contains = [&](std::string_view part) { return lowered_units.find(part) != std::string_view::npos; };
  if (contains("km/h") || contains("kph") || contains("km")) return value / 3.6;
  if (contains("mph")) return value * 0.44704;
  return value;
}

std::vector<SamplePoint> build_sample_points(const std::vector<MappedChannel>& channels,
                                             const std::vector<double>& base, double t0) {
  // A later channel of a key replaces an earlier one wholesale, so only the last is resampled.
  std::array<const MappedChannel*, kChannelKeyCount> last{};
  for (const auto& channel : channels) last[key_index(channel.key)] = &channel;

  struct Source {
    ChannelKey key;
    NearestSample nearest;
  };
  std::vector<Source> sources;
  std::string speed_units;
  for (std::size_t k = 0; k < kChannelKeyCount; ++k) {
    const auto key = static_cast<ChannelKey>(k);
    const MappedChannel* channel = last[k];
    if (!channel || key == ChannelKey::timestamp) continue;
    NearestSample nearest(channel->times, channel->values, t0);
    if (nearest.empty()) continue;
    if (key == ChannelKey::speed) speed_units = unicode_lower(channel->units);
    sources.push_back({key, nearest});
  }

  // One pass point by point, every channel's cursor moving along: each point is written once,
  // while it is in the cache.
  std::vector<SamplePoint> points;
  points.reserve(base.size());
  for (const double x : base) {
    SamplePoint& point = points.emplace_back();
    point.timestamp = x;
    for (Source& source : sources) {
      double v = 0.0;
      if (!source.nearest.near(x, v)) continue;
      if (source.key == ChannelKey::speed) v = speed_to_metres_per_second(v, speed_units);
      // A math channel can hold infinities and NaN (log 0, division by a zero parameter): such a
      // value is left out like an absent one, never sent as null.
      if (!std::isfinite(v)) continue;
      point.set(source.key, v);
    }
    if (point.has(ChannelKey::combined_g)) continue;
    if (point.has(ChannelKey::lateral_g) && point.has(ChannelKey::longitudinal_g)) {
      const double lateral = point.value(ChannelKey::lateral_g);
      const double longitudinal = point.value(ChannelKey::longitudinal_g);
      point.set(ChannelKey::combined_g, std::sqrt(lateral * lateral + longitudinal * longitudinal));
    }
  }
  return points;
}

double session_duration(const std::vector<double>& base) {
  return base.empty() ? 0.0 : base.back();
}

double session_sample_rate(std::size_t points, double duration) {
  if (points != 1 && duration > 0.0) return static_cast<double>(points - 1) / duration;
  return kFallbackSampleRate;
}

double round_one_decimal(double x) {
  return std::round(x * 10.0) / 10.0;
}

}  // namespace pacewise::fof
