// The GPS channels of a winding drive with uneven fix intervals, at 10 and 25 Hz, and the per-fix
// series of drives shaped to reach every branch of the smoothing (short runs about one window
// long, a drop-out, a slow rate, repeated times), against the fingerprints of their bytes as the
// whole-series pipeline computed them: the processing may get faster but never change a bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gps/tests/support/tracks.h"

namespace {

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

uint64_t SeriesFingerprint(const std::vector<GpsFixRecord>& fixes) {
  CNavSolSamples source;
  for (const auto& fix : fixes) source.AddFix(uint64_t{fix.LoggerTimeMs()} * 1000, fix);
  source.ComputeDerivedSeries();
  const GpsFixSeries& s = source.Series();
  uint64_t h = 1469598103934665603ull;
  Mix(h, s.fixTimesUs);
  Mix(h, s.fixTimesS);
  Mix(h, s.ecefPositionsM);
  Mix(h, s.ecefVelocitiesMps);
  Mix(h, s.geodeticPositions);
  Mix(h, s.enuPositionsM);
  Mix(h, s.enuVelocitiesMps);
  Mix(h, s.fixQualities);
  Mix(h, s.fixDynamics);
  Mix(h, s.fixAccelerations);
  return h;
}

std::vector<GpsFixRecord> Concatenated(std::vector<GpsFixRecord> a, const std::vector<GpsFixRecord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(GpsSmoothing, PerFixSeriesKeepEveryBit) {
  const struct {
    const char* what;
    std::vector<GpsFixRecord> fixes;
    uint64_t fingerprint;
  } cases[] = {
      {"uneven 10 Hz", Weave(3000, 100), 4306480139196011133ull},
      {"uneven 25 Hz", Weave(3000, 40), 11180146171410827883ull},
      {"5 Hz, window of 7", Weave(400, 200), 9652456975255621051ull},
      {"one window", Weave(11, 100), 14755544621648781350ull},
      {"window + 1", Weave(12, 100), 6813840483534336720ull},
      {"window + 3", Weave(14, 100), 12545559426681847090ull},
      {"window + half + 2", Weave(19, 100), 2485282224016204308ull},
      {"window + half + 4", Weave(21, 100), 5924710097713293270ull},
      {"two fixes", Weave(2, 100), 18444896463576646346ull},
      // 4 s without fixes half-way: the grid interpolates across it.
      {"drop-out", Concatenated(Circle(300, 100, 50, 20), Circle(300, 100, 40, 15, 35000)),
       12775899269390206993ull},
      // Standing still, then off: speeds below the threshold and a sharp start.
      {"standing start",
       Concatenated(StraightRun(50, 100, 0.1, 10), StraightRun(200, 100, 30, 80, 0.5, 6000)),
       13413941165565565864ull},
      // A right-angle corner taken at speed: lateral outliers.
      {"corner", Concatenated(StraightRun(100, 100, 40, 0), StraightRun(100, 100, 40, 90, 0, 11000)),
       7235921218991354176ull},
  };
  for (const auto& c : cases) EXPECT_EQ(SeriesFingerprint(c.fixes), c.fingerprint) << c.what;
}

// Times the intake never hands over (repeats, a last time before the first) given straight to
// the accelerations, on a source whose fix rate is 10 Hz.
TEST(GpsSmoothing, AccelerationsOfOddTimesKeepEveryBit) {
  CNavSolSamples source;
  Feed(source, Circle(50, 100, 50, 20));
  const struct {
    const char* what;
    std::vector<uint64_t> times;
    uint64_t fingerprint;
  } cases[] = {
      {"repeats",
       {1000000, 1100000, 1100000, 1200000, 1250000, 1250000, 1250000, 1400000, 1500000,
        1600000, 1700000, 1800000, 1900000, 2000000, 2000000, 2100000, 2200000, 2300000,
        2400000, 2500000, 2600000, 2700000, 2800000, 2900000, 3000000},
       3225682586530586480ull},
      {"last before first",
       {1000000, 1100000, 1200000, 1300000, 1400000, 1500000, 1600000, 1700000, 1800000, 1900000, 2000000,
        2100000, 2200000, 2300000, 900000},
       12995730177085944419ull},
      {"late peak",
       {1000000, 1100000, 1200000, 1300000, 1400000, 1500000, 1600000, 1700000, 1800000, 1900000, 2000000,
        2100000, 2200000, 2300000, 3900000, 2400000, 2500000},
       17132253263692290572ull},
      {"all at once", {1000000, 1000000, 1000000}, 10211252084931458275ull},
  };
  for (const auto& c : cases) {
    std::vector<Vec3> velocities;
    for (size_t k = 0; k < c.times.size(); ++k) {
      const double a = 0.4 * static_cast<double>(c.times[k]) * 1e-6;
      velocities.push_back({20 * std::sin(a), 20 * std::cos(a), 0.3 * std::sin(3 * a)});
    }
    std::vector<GpsFixAccelerations> out(c.times.size());
    const bool done =
        source.ComputeAccelerations(c.times.data(), velocities.data(), c.times.size(), out.data());
    uint64_t h = 1469598103934665603ull;
    Mix(h, out);
    EXPECT_EQ(h + done, c.fingerprint) << c.what;
  }
}

}  // namespace
