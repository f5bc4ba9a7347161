#include "fof_parser/resampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/parallel_ranges.h"
#include "fof_parser/fresh_pages.h"
#include "fof_parser/unicode_text.h"

namespace pacewise::fof {

std::optional<std::size_t> pick_reference_channel(const std::vector<MappedChannel>& channels) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < channels.size(); ++i)
    if (!best || channels[i].values.size() >= channels[*best].values.size()) best = i;
  return best;
}

std::vector<double> relative_timestamps(std::span<const double> times, double t0) {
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

SamplePoints build_sample_points(const std::vector<MappedChannel>& channels, const std::vector<double>& base,
                                 double t0, std::size_t workers) {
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

  // Row ranges on the cores. Each range's cursors start where one pass from the first point
  // would have them: for ascending, finite times a cursor walks to the same sample whatever
  // earlier base time it last stopped at, so walking once over the ranges' first times finds
  // them. Other times keep the one pass.
  auto ascending = [](const double* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isfinite(v[i]) || (i > 0 && !(v[i - 1] <= v[i]))) return false;
    return true;
  };
  bool walkable = ascending(base.data(), base.size());
  for (std::size_t s = 0; walkable && s < sources.size(); ++s) {
    const MappedChannel& channel = *last[key_index(sources[s].key)];
    walkable = ascending(channel.times.data(), std::min(channel.times.size(), channel.values.size()));
  }
  const std::size_t ranges = !walkable      ? 1
                             : workers != 0 ? std::min(workers, std::max<std::size_t>(base.size(), 1))
                                            : parallel_workers(base.size(), kPointsPerWorker);
  std::vector<std::vector<Source>> cursors(ranges, sources);
  for (std::size_t r = 1; r < ranges; ++r) {
    cursors[r] = cursors[r - 1];
    const double first = base[range_begin(base.size(), ranges, r)];
    double ignored = 0.0;
    for (Source& source : cursors[r]) source.nearest.near(first, ignored);
  }

  // The points' pages are backed on every core before the points are set up in them.
  SamplePoints points;
  points.reserve(base.size());
  back_fresh_pages(points.data(), base.size() * sizeof(SamplePoint));
  points.resize(base.size());
  parallel_ranges(base.size(), ranges, [&](std::size_t begin, std::size_t end, std::size_t r) {
    std::vector<Source>& own = cursors[r];
    for (std::size_t i = begin; i < end; ++i) {
      const double x = base[i];
      SamplePoint& point = points[i];
      point.timestamp = x;
      for (Source& source : own) {
        double v = 0.0;
        if (!source.nearest.near(x, v)) continue;
        if (source.key == ChannelKey::speed) v = speed_to_metres_per_second(v, speed_units);
        // A math channel's NaN or infinity stays present: the record writes it as null.
        point.set(source.key, v);
      }
      if (point.has(ChannelKey::combined_g)) continue;
      if (point.has(ChannelKey::lateral_g) && point.has(ChannelKey::longitudinal_g)) {
        const double lateral = point.value(ChannelKey::lateral_g);
        const double longitudinal = point.value(ChannelKey::longitudinal_g);
        point.set(ChannelKey::combined_g, std::sqrt(lateral * lateral + longitudinal * longitudinal));
      }
    }
  });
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
