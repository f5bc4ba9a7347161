#include "parsers/drk/runs/distance_series.h"

#include <algorithm>

#include "parsers/drk/loader/recording_span.h"

namespace {

double AtLeastMicro(double x) {
  return x <= 0.001 ? 1e-6 : x;
}

float SampleAt(const DistanceReference& r, uint64_t timeMs) {
  return r.samples[std::min<uint64_t>(timeMs / r.periodMs, r.count - 1)];
}

}  // namespace

std::vector<float> BuildDistanceSeries(const DistanceReference& r) {
  const size_t n = r.count;
  if (!r.samples || n <= 1 || r.periodMs == 0) return {};
  const uint64_t claimMs = static_cast<uint64_t>(n) * r.periodMs;
  const uint64_t c = (BeyondRecording(claimMs, r.spanLimitMs) ? r.spanLimitMs : claimMs) / 100;
  // The integration runs over all c + 2 entries; only the first `kept` + 2 are stored.
  const uint64_t whole = c + 2;
  uint64_t kept = c;
  if (r.spanLimitMs == 0 && r.hz < 10) kept = std::min(c, r.readUpToMs / 100 + 2);
  std::vector<float> series(kept + 2, 0.0f);
  const double e = r.inverseSpeedFactor, f = r.distanceFactor;
  double a = 0;
  uint64_t integrated = 1;  // entries of the whole series so far, the leading 0 included
  auto put = [&](double value) {
    if (integrated >= whole) return;
    if (integrated < series.size()) series[integrated] = static_cast<float>(value);
    ++integrated;
  };
  // Once every kept entry is written, the sum only decides whether the series stands; it only
  // grows, so it need not be followed past 100.
  auto settled = [&] { return integrated >= series.size() && a * f >= 100; };
  const uint64_t t0 = r.firstLapStartMs;
  if (r.hz < 10 && r.device41 && !r.letterCode95) {
    for (uint64_t s = 0; s < c && !settled(); ++s) {
      a += AtLeastMicro(e * SampleAt(r, t0 + 100 * s)) / 10;
      put(a * f);
    }
  } else if (r.hz < 10 && r.device41) {
    // Over every second of the reference: writing stops at the series' end, the sum does not.
    for (uint64_t s = 0; s < n && !settled(); ++s) {
      const float v = SampleAt(r, t0 + 1000 * s);
      for (int tenth = 0; tenth < 10; ++tenth) {
        a += AtLeastMicro(v) / 10;
        put(a);
      }
    }
  } else if (r.hz < 10) {
    for (uint64_t s = 0; s < c && !settled(); ++s) {
      a += std::max(0.001, e * SampleAt(r, t0 + 100 * s)) / 10;
      put(a * f);
    }
  } else {
    const unsigned every = std::max(1u, r.hz / 10u);
    unsigned counter = 1;
    for (size_t k = 1; k < n; ++k) {
      a += std::max(0.001, e * r.samples[k]) / r.hz;
      if (counter++ == every) {
        put(a * f);
        counter = 1;
      }
    }
    // Only the entries for k = n .. c + 1 continue the line of the last two; above 10 Hz there
    // are none, and the rising tail below fills what is left. Nothing is dropped here.
    for (uint64_t k = n; k <= c + 1; ++k) {
      const double previous = series[integrated - 1];
      const double before = integrated >= 2 ? series[integrated - 2] : 0.0;
      put(2 * previous - before);
    }
  }
  if (a * f < 100) return {};
  const size_t written = static_cast<size_t>(std::min<uint64_t>(integrated, series.size()));
  for (size_t i = written; i < series.size(); ++i)
    series[i] = static_cast<float>(a * f + (i - written) * 0.001);
  return series;
}

std::vector<float> BuildRunDistanceCurve(const DistanceReference& r, uint32_t runStartMs,
                                         uint32_t runDurationMs) {
  if (!r.samples || r.count == 0 || r.periodMs == 0 || r.hz == 0) return {};
  const uint64_t d = runStartMs / r.periodMs;
  const uint64_t claimMs = static_cast<uint64_t>(runStartMs) + runDurationMs;
  const uint64_t c = (BeyondRecording(claimMs, r.spanLimitMs) ? r.spanLimitMs : claimMs) / r.periodMs;
  if (c <= d) return {};
  std::vector<float> curve(c - d, 0.0f);
  const double e = r.inverseSpeedFactor, f = r.distanceFactor;
  double a = 0;
  for (uint64_t k = 1; k < c - d; ++k) {
    const double v = r.samples[std::min<uint64_t>(d + k - 1, r.count - 1)];
    if (r.device41 && !r.letterCode95)
      a += AtLeastMicro(e * v) / r.hz;
    else if (r.device41)
      a += AtLeastMicro(v) / r.hz;
    else
      a += std::max(0.001, e * v) / r.hz;
    curve[k] = static_cast<float>(a * f);
  }
  return curve;
}
