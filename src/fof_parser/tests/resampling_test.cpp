/*
 * Checks how channels logged at different rates are brought onto one time base and turned into
 * points. The longest channel supplies the base, its times are made relative to its start, and a
 * channel is then sampled by taking the nearest value within 0.15 s, or nothing. Building points
 * applies that channel by channel, converts speed units and fills in combined g where it can.
 * Presence and value are checked apart, because a NaN that was measured differs from a gap.
 */
#include "fof_parser/resampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pacewise::fof {
namespace {

using K = ChannelKey;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

MappedChannel channel(ChannelKey key, std::vector<double> times, std::vector<double> values,
                      std::string units = "") {
  return MappedChannel{std::string(key_name(key)), std::move(units), SampleColumn(times.begin(), times.end()),
                       SampleColumn(values.begin(), values.end()), key};
}

std::vector<double> seq(double start, double step, int count) {
  std::vector<double> out;
  for (int k = 0; k < count; ++k) out.push_back(start + step * k);
  return out;
}

TEST(Resampling, ReferenceIsTheLongestChannelAndTheLastOfEquals) {
  std::vector<MappedChannel> list;
  EXPECT_FALSE(pick_reference_channel(list));
  list.push_back(channel(K::speed, {0, 1, 2}, {1, 2, 3}));
  list.push_back(channel(K::rpm, {0, 1, 2, 3}, {1, 2, 3, 4}));
  list.push_back(channel(K::timestamp, {0, 1, 2, 3}, {0, 1, 2, 3}));
  list.push_back(channel(K::gear, {0, 1}, {1, 2}));
  // Indices 1 and 2 both hold four samples; the later, 2, is chosen even though it is the
  // timestamp channel.
  EXPECT_EQ(pick_reference_channel(list), 2u);
}

TEST(Resampling, ReferenceOntoItsOwnBaseGivesItsValuesAndTheLaterOfEqualTimes) {
  const std::vector<double> times = {5.0, 5.1, 5.1, 5.2};
  const std::vector<double> values = {1, 2, 3, 4};
  // The origin is subtracted here and again inside the resampling, so the base runs roughly 0.0,
  // 0.1, 0.1, 0.2 and meets the samples on the same axis.
  const auto base = relative_timestamps(times, 5.0);
  EXPECT_EQ(base.front(), 0.0);
  const auto out = resample_nearest(times, values, base, 5.0);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 3.0);  // both samples at 5.1 are equally near: the later wins
  EXPECT_EQ(out[2], 3.0);
  EXPECT_EQ(out[3], 4.0);
}

TEST(Resampling, ToleranceIsInclusiveAndTiesTakeTheLaterSample) {
  const std::vector<double> base = {0.0, 0.5, 1.0};
  // 0.15 away from 0.0 is used; 0.1500001 away from 1.0 is not.
  auto out = resample_nearest({0.15, 1.1500001}, {7, 8}, base, 0.0);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_FALSE(out[1].has_value());
  EXPECT_FALSE(out[2].has_value());
  // 0.5 lies exactly half-way between 0.25 and 0.75.
  out = resample_nearest({0.25, 0.75}, {1, 2}, {0.5}, 0.0);
  EXPECT_FALSE(out[0].has_value());  // 0.25 away: outside the tolerance
  // Both samples are 0.1 away, inside the tolerance this time, so the tie is decided in favour of
  // the second.
  out = resample_nearest({0.4, 0.6}, {1, 2}, {0.5}, 0.0);
  EXPECT_EQ(out[0], 2.0);
}

TEST(Resampling, SlowChannelOnFastBaseLeavesGapsAndLateStarts) {
  const auto base = seq(0.0, 0.01, 601);  // 100 Hz over 6 s
  // 10 Hz samples from 2.0 s to 3.0 s, then a gap until 4.0 s.
  std::vector<double> times = seq(2.0, 0.1, 11);
  times.push_back(4.0);
  std::vector<double> values(times.size(), 1.0);
  const auto out = resample_nearest(times, values, base, 0.0);
  for (std::size_t i = 0; i < base.size(); ++i) {
    const double x = base[i];
    // Samples 0.1 s apart leave no base time between them more than 0.05 s away, so the covered
    // stretch is 2.0 to 3.0 widened by 0.15 at both ends, plus 0.15 either side of 4.0.
    const bool near = (x >= 1.85 - 1e-9 && x <= 3.15 + 1e-9) || (x >= 3.85 - 1e-9 && x <= 4.15 + 1e-9);
    if (std::fabs(x - 1.85) < 1e-6 || std::fabs(x - 3.15) < 1e-6 || std::fabs(x - 3.85) < 1e-6 ||
        std::fabs(x - 4.15) < 1e-6)
      continue;  // the float sums land on either side of the boundary
    EXPECT_EQ(out[i].has_value(), near) << "at " << x;
  }
  EXPECT_FALSE(out[350].has_value());  // 3.5 s: middle of the gap
}

TEST(Resampling, ChannelTimesAreTakenRelativeToTheReferenceStart) {
  // Reference starts at 100 s; the channel's own times are on the library's axis.
  const std::vector<double> ref_times = {100.0, 100.5, 101.0};
  const auto base = relative_timestamps(ref_times, 100.0);
  // 100.9 becomes 0.9 after the reference start is taken off: 0.1 from the base time 1.0, but 0.4
  // from 0.5.
  const auto out = resample_nearest({100.9}, {3}, base, 100.0);
  EXPECT_FALSE(out[0].has_value());
  EXPECT_FALSE(out[1].has_value());
  EXPECT_EQ(out[2], 3.0);
}

TEST(Resampling, NaNTimeStopsTheCursorAndIsNeverNear) {
  // The sample at exactly 1.0 lies behind the NaN and is never reached; the one at 0.0 is a full
  // second away, so the second slot stays empty.
  const auto out = resample_nearest({0.0, kNaN, 1.0}, {1, 2, 3}, {0.0, 1.0}, 0.0);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_FALSE(out[1].has_value());  // the cursor cannot move past the NaN
  const auto empty = resample_nearest({}, {}, {0.0, 1.0}, 0.0);
  EXPECT_FALSE(empty[0].has_value());
  EXPECT_FALSE(empty[1].has_value());
}

TEST(Resampling, SpeedUnitsConvertToMetresPerSecond) {
  // Upper and lower case are treated alike and a bare km counts as km/h; an empty unit or one such
  // as knots leaves the number unchanged.
  struct Case {
    const char* units;
    double expected;
  } cases[] = {
      {"KM/H", 36.0 / 3.6},    {"kph", 36.0 / 3.6},     {"kmph", 36.0 / 3.6}, {"km", 36.0 / 3.6},
      {"mph", 36.0 * 0.44704}, {"MPH", 36.0 * 0.44704}, {"m/s", 36.0},        {"", 36.0},
      {"knots", 36.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    std::vector<MappedChannel> list;
    list.push_back(channel(K::speed, {0.0}, {36.0}, c.units));
    const auto points = build_sample_points(list, {0.0}, 0.0);
    ASSERT_TRUE(points[0].has(K::speed));
    // Exact equality asks for the same arithmetic as the table, a division by 3.6 or a
    // multiplication by 0.44704; a rounded reciprocal could differ in the last bit.
    EXPECT_EQ(points[0].value(K::speed), c.expected);
  }
}

TEST(Resampling, CombinedGFromItsChannelOrFromBothAccelerations) {
  std::vector<MappedChannel> list;
  const std::vector<double> base = {0.0, 1.0, 2.0, 3.0};
  list.push_back(channel(K::lateral_g, {0, 1, 2, 3}, {3, 3, 3, 3}));
  // 3 and 4 give sqrt(9 + 16) = 5 where both are present; leaving out the sample at 3.0 makes that
  // time impossible to compute.
  list.push_back(channel(K::longitudinal_g, {0, 1, 2}, {4, 4, 4}));
  list.push_back(channel(K::combined_g, {0.0, 2.0}, {9, kNaN}));  // no value near 1.0 or 3.0
  const auto points = build_sample_points(list, base, 0.0);
  EXPECT_EQ(points[0].value(K::combined_g), 9.0);
  EXPECT_EQ(points[1].value(K::combined_g), 5.0);           // computed where the channel has none
  EXPECT_TRUE(std::isnan(points[2].value(K::combined_g)));  // a present NaN stays
  EXPECT_FALSE(points[3].has(K::combined_g));               // longitudinal missing at 3.0
}

TEST(Resampling, LaterChannelOfAKeyWinsAndTimestampGivesNoValue) {
  std::vector<MappedChannel> list;
  list.push_back(channel(K::heading, {0, 1}, {10, 11}));
  list.push_back(channel(K::timestamp, {0, 1}, {100, 101}));
  // This second heading channel replaces the first entirely: the earlier 10 at 0.0 is not kept as
  // a fallback where the later one has a gap.
  list.push_back(channel(K::heading, {1.0}, {22}));
  const auto points = build_sample_points(list, {0.0, 1.0}, 0.0);
  EXPECT_FALSE(points[0].has(K::heading));  // the later channel has nothing near 0.0
  EXPECT_EQ(points[1].value(K::heading), 22.0);
  EXPECT_EQ(points[0].timestamp, 0.0);
  EXPECT_EQ(points[1].timestamp, 1.0);
  for (std::size_t k = 1; k < kChannelKeyCount; ++k) {
    if (static_cast<ChannelKey>(k) != K::heading) {
      EXPECT_FALSE(points[1].has(static_cast<ChannelKey>(k)));
    }
  }
}

TEST(Resampling, NonFiniteValuesStayPresent) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<MappedChannel> list;
  // Only a missing sample counts as absent, so infinities and NaN must come through with has()
  // true.
  list.push_back(channel(K::rpm, {0, 1, 2, 3}, {1000, kInf, kNaN, -kInf}));
  list.push_back(channel(K::lateral_g, {0, 1, 2, 3}, {0.5, kNaN, 0.5, 0.5}));
  list.push_back(channel(K::longitudinal_g, {0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}));
  const auto points = build_sample_points(list, {0, 1, 2, 3}, 0.0);
  ASSERT_EQ(points.size(), 4u);
  for (const SamplePoint& point : points) EXPECT_TRUE(point.has(K::rpm) && point.has(K::combined_g));
  EXPECT_EQ(points[0].value(K::rpm), 1000.0);
  EXPECT_EQ(points[1].value(K::rpm), kInf);
  EXPECT_TRUE(std::isnan(points[2].value(K::rpm)));
  EXPECT_EQ(points[3].value(K::rpm), -kInf);
  EXPECT_TRUE(std::isnan(points[1].value(K::lateral_g)));
  EXPECT_TRUE(std::isnan(points[1].value(K::combined_g)));  // computed from a present NaN
  EXPECT_EQ(points[2].value(K::combined_g), std::sqrt(0.5));
}

TEST(Resampling, DurationAndSampleRate) {
  EXPECT_EQ(session_duration({}), 0.0);
  EXPECT_EQ(session_sample_rate(0, 0.0), 10.0);
  EXPECT_EQ(session_duration({0.0}), 0.0);
  EXPECT_EQ(session_sample_rate(1, 0.0), 10.0);  // one sample
  EXPECT_EQ(session_sample_rate(5, 0.0), 10.0);  // all times equal
  EXPECT_EQ(session_sample_rate(5, kNaN), 10.0);
  // The rate is intervals over duration, (101 - 1) / 10 = 10 and (361 - 1) / 3.6 = 100; a zero or
  // NaN duration gives 10 instead.
  EXPECT_EQ(session_sample_rate(101, 10.0), 10.0);
  EXPECT_EQ(session_sample_rate(361, 3.6), 100.0);
  EXPECT_EQ(session_duration({0.0, 0.5, 2.5}), 2.5);
}

TEST(Resampling, RoundsToOneDecimalHalvesAwayFromZero) {
  // 12.25 is exact in binary, so it is a true half and goes up to 12.3; its negative goes down to
  // -12.3.
  EXPECT_EQ(round_one_decimal(12.25), 12.3);
  EXPECT_EQ(round_one_decimal(12.24), 12.2);
  EXPECT_EQ(round_one_decimal(-12.25), -12.3);
  EXPECT_EQ(round_one_decimal(99.95), 100.0);
  EXPECT_EQ(round_one_decimal(0.04), 0.0);
  EXPECT_TRUE(std::isnan(round_one_decimal(kNaN)));
}

}  // namespace
}  // namespace pacewise::fof
