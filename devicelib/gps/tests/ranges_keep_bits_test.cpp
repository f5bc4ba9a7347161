// Long series are split into ranges for the cores. However they are split, every per-fix series
// and every channel, with its observed extremes, must keep the bits of one walk along the whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gps/tests/support/tracks.h"
#include "gps/work_ranges.h"

namespace {

template <typename T>
void Append(std::string& bytes, const std::vector<T>& values) {
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  bytes += '|';
}

template <typename T>
void Append(std::string& bytes, const GpsChannelEntry<T>& channel) {
  Append(bytes, channel.samples);
  Append(bytes, std::vector<T>{channel.observedMin, channel.observedMax});
}

// Every series and channel of the fixes, resampled at the period, in `ranges` ranges.
std::string Computed(const std::vector<GpsFixRecord>& fixes, uint64_t periodUs, size_t ranges) {
  SetGpsRangeCountForTesting(ranges);
  CNavSolSamples source;
  Feed(source, fixes);
  std::vector<GpsFloatChannel> floats;
  std::vector<GpsDoubleChannel> doubles;
  std::vector<uint64_t> times;
  source.ComputeChannels(periodUs, 0, 0, floats, doubles, times);
  SetGpsRangeCountForTesting(0);
  const GpsFixSeries& s = source.Series();
  std::string bytes;
  Append(bytes, s.fixTimesUs);
  Append(bytes, s.fixTimesS);
  Append(bytes, s.ecefPositionsM);
  Append(bytes, s.ecefVelocitiesMps);
  Append(bytes, s.geodeticPositions);
  Append(bytes, s.enuPositionsM);
  Append(bytes, s.enuVelocitiesMps);
  Append(bytes, s.fixQualities);
  Append(bytes, s.fixDynamics);
  Append(bytes, s.fixAccelerations);
  Append(bytes, times);
  for (const auto& channel : floats) Append(bytes, channel);
  for (const auto& channel : doubles) Append(bytes, channel);
  return bytes;
}

// Drop-outs (fixes with no position type among the valid ones, and a gap of 7 s), so that the
// ranges of fixes and of grid points do not line up.
std::vector<GpsFixRecord> WithDropOuts(std::vector<GpsFixRecord> fixes) {
  for (size_t i = 0; i < fixes.size(); i += 997) fixes[i].Write(14, uint8_t{0});
  const size_t gap = fixes.size() / 3;
  fixes.erase(fixes.begin() + static_cast<long>(gap), fixes.begin() + static_cast<long>(gap + 70));
  return fixes;
}

size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(GpsRanges, AnHourAt10And25HzKeepsEveryBit) {
  const struct {
    const char* what;
    std::vector<GpsFixRecord> fixes;
  } cases[] = {
      {"10 Hz", WithDropOuts(Weave(36000, 100))},
      {"25 Hz", WithDropOuts(Weave(90000, 40))},
      // Most height changes against the vertical velocity: every slope is negated afterwards.
      {"25 Hz, slopes negated", WithDropOuts(Weave(90000, 40, -1))},
  };
  for (const auto& c : cases) {
    const std::string whole = Computed(c.fixes, 100000, 1);
    // 0: the split the library picks for this machine's cores.
    for (const size_t ranges : {size_t{0}, size_t{7}, size_t{113}}) {
      const std::string split = Computed(c.fixes, 100000, ranges);
      EXPECT_EQ(split.size(), whole.size()) << c.what << ", " << ranges << " ranges";
      EXPECT_TRUE(split == whole) << c.what << ", " << ranges << " ranges: first different byte "
                                  << FirstDifference(split, whole) << " of " << whole.size();
    }
  }
}

// Ranges of a point or two, shorter than the smoothing window, at the grid's ends and round a
// drop-out: each range works out the points before it again.
TEST(GpsRanges, RangesShorterThanAWindowKeepEveryBit) {
  const struct {
    const char* what;
    std::vector<GpsFixRecord> fixes;
  } cases[] = {
      {"two fixes", Weave(2, 100)},
      {"window + 1", Weave(12, 100)},
      {"window + half + 2", Weave(19, 100)},
      {"5 Hz, window of 7", Weave(60, 200)},
      {"25 Hz", Weave(200, 40)},
      {"drop-out", WithDropOuts(Weave(400, 100))},
  };
  for (const auto& c : cases) {
    const std::string whole = Computed(c.fixes, 100000, 1);
    for (const size_t ranges : {size_t{2}, size_t{3}, size_t{5}, size_t{64}, size_t{1000}}) {
      EXPECT_TRUE(Computed(c.fixes, 100000, ranges) == whole) << c.what << ", " << ranges << " ranges";
    }
  }
}

}  // namespace
