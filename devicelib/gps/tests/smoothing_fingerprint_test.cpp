// The GPS channels of a winding drive with uneven fix intervals, at 10 and 25 Hz, against the
// fingerprints of their bytes as the per-window fit computed them: the smoothing may get faster
// but never change a bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gps/tests/support/tracks.h"

namespace {

// Weaving along a line with the speed swinging; every seventh interval 30 % long, every
// eleventh 20 % short.
std::vector<GpsFixRecord> Weave(size_t count, uint32_t intervalMs) {
  std::vector<GpsFixRecord> fixes;
  uint32_t ms = 1000;
  for (size_t i = 0; i < count; ++i) {
    const double t = (ms - 1000) * 0.001;
    const double speed = 25 + 10 * std::sin(t / 9);
    const Vec3 offset{30 * std::sin(t / 3), speed * t, 2 * std::sin(t / 20)};
    const Vec3 velocity{10 * std::cos(t / 3), speed, 0.1 * std::cos(t / 20)};
    fixes.push_back(
        FixBuilder().Logger(ms).Tow(kTrackTow + ms).Week(kTrackWeek).Local(kTrackOrigin, offset, velocity));
    ms += i % 7 == 6 ? intervalMs * 13 / 10 : i % 11 == 10 ? intervalMs * 8 / 10 : intervalMs;
  }
  return fixes;
}

template <typename T>
void Mix(uint64_t& h, const std::vector<T>& values) {
  const auto* p = reinterpret_cast<const unsigned char*>(values.data());
  for (size_t i = 0; i < values.size() * sizeof(T); ++i) h = (h ^ p[i]) * 1099511628211ull;
}

uint64_t ChannelsFingerprint(uint32_t intervalMs) {
  CNavSolSamples source;
  Feed(source, Weave(3000, intervalMs));
  std::vector<GpsFloatChannel> floats;
  std::vector<GpsDoubleChannel> doubles;
  std::vector<uint64_t> times;
  source.ComputeChannels(intervalMs * 1000, 0, 0, floats, doubles, times);
  uint64_t h = 1469598103934665603ull;
  Mix(h, times);
  for (const auto& channel : floats) Mix(h, channel.samples);
  for (const auto& channel : doubles) Mix(h, channel.samples);
  return h;
}

TEST(GpsSmoothing, ChannelsKeepEveryBit) {
  EXPECT_EQ(ChannelsFingerprint(100), 4322576543923618515ull);
  EXPECT_EQ(ChannelsFingerprint(40), 17619637223851683572ull);
}

}  // namespace
