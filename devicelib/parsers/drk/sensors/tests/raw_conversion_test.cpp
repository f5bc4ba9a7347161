// The raw-sample conversions against values computed apart from the code, in single precision
// (expected_conversions.py), for every sensor type and calibration table.
#include "parsers/drk/sensors/raw_conversion.h"

#include "parsers/drk/sensors/gear_calibration.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Checks the conversions of raw 16-bit samples to floats, bit for bit where the expected values
// come from the tables. Those tables hold floats as bit patterns: F and Params turn them into
// arguments, Convert runs the conversion over a marked output buffer, and SameValue compares the
// result. Other tests compare two ways to the same result, such as a long series against single
// samples, or the gear table against the search. The case structs must stand before the included
// tables, which are built from them.
struct ConversionCase {
  int16_t type;
  uint32_t params[5];
  uint32_t scale;
  uint32_t offset;
  int32_t extra;
  uint8_t unknown;
  std::span<const int16_t> raw;
  std::span<const uint32_t> expected;  // empty: nothing may be written
};

// The expected array runs parallel to the 14 raw values of kPolyRaw, so both must keep the same
// length and order.
struct PolynomialCase {
  uint32_t c[5];
  uint32_t scale;
  uint32_t offset;
  int32_t mode;
  struct {
    bool on;
    bool below;
    uint32_t threshold;
  } threshold;
  uint32_t expected[14];
};

#include "expected_conversions.inc"

constexpr uint32_t kUntouched = 0x7FC0DEADu;  // a NaN no conversion writes

// Reinterprets the bits and does not convert the number: 0x3F800000 becomes 1.0, where a numeric
// cast would give 1065353216.
float F(uint32_t b) {
  return std::bit_cast<float>(b);
}

std::array<float, 5> Params(const uint32_t (&bits)[5]) {
  std::array<float, 5> p{};
  for (size_t i = 0; i < 5; ++i) p[i] = F(bits[i]);
  return p;
}

// If a NaN is expected, any NaN matches, whatever its payload. Otherwise the bits must agree,
// which is stricter than ==: 0.0 and -0.0 count as different.
bool SameValue(float got, uint32_t want) {
  if (std::isnan(F(want))) return std::isnan(got);
  return std::bit_cast<uint32_t>(got) == want;
}

std::vector<float> Convert(int16_t type, const std::array<float, 5>& p, std::span<const int16_t> raw, float s,
                           float o, int32_t extra, uint8_t* unknownOut = nullptr) {
  // The marker lets a caller see which samples the conversion left alone.
  std::vector<float> out(raw.size(), F(kUntouched));
  // Neither 0 nor 1, so a result of 0 or 1 shows that the conversion wrote the flag itself.
  uint8_t unknown = 0xEE;
  ConvertSensorSamples(nullptr, type, raw.data(), out.data(), p, static_cast<uint32_t>(raw.size()), unknown,
                       s, o, extra);
  if (unknownOut) *unknownOut = unknown;
  return out;
}

TEST(DrkRawConversion, EveryTypeAgainstIndependentValues) {
  size_t checked = 0;
  for (const ConversionCase& c : kConversionCases) {
    uint8_t unknown = 0;
    const auto out = Convert(c.type, Params(c.params), c.raw, F(c.scale), F(c.offset), c.extra, &unknown);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " scale " << F(c.scale) << " offset "
                                    << F(c.offset) << " extra " << c.extra << " P0 " << F(c.params[0]));
    EXPECT_EQ(unknown, c.unknown);
    for (size_t i = 0; i < c.raw.size(); ++i) {
      // With no expected values each output must still hold the marker.
      const uint32_t want = c.expected.empty() ? kUntouched : c.expected[i];
      EXPECT_TRUE(SameValue(out[i], want)) << "raw " << c.raw[i] << ": " << out[i] << " expected " << F(want);
      ++checked;
    }
  }
  // Guards against a pass over empty or shortened tables, where the loops would check little or
  // nothing.
  EXPECT_GT(checked, 5000u);
}

// The edge cases named with the formulas, each readable on its own.
TEST(DrkRawConversion, NamedEdges) {
  const std::array<float, 5> none{};
  auto one = [&](int16_t type, int16_t raw, float s = 1.0f, float o = 0.0f, std::array<float, 5> p = {}) {
    const int16_t r[] = {raw};
    return Convert(type, p, r, s, o, 0)[0];
  };
  // The two neighbours pin the limit: -12289 gives a bare 0, not the 3 that scaling a 0 would
  // give, while -12288 is still a value and gives -24573.
  EXPECT_EQ(one(91, -12289, 2.0f, 3.0f), 0.0f);
  EXPECT_EQ(one(91, -12288, 2.0f, 3.0f), -12288.0f * 2.0f + 3.0f);
  // This type reads the raw value as unsigned: -1 is 65535, which gives 65535 * 2 + 3 = 131073. In
  // the next line -20000 becomes 65536 - 20000 = 45536.
  EXPECT_EQ(one(67, -1, 2.0f, 3.0f), 65535.0f * 2.0f + 3.0f);
  EXPECT_EQ(one(998, -20000, 2.0f, 3.0f), 45536.0f * 2.0f + 3.0f);
  EXPECT_NEAR(one(83, 3000), -8.337f + 0.049f, 1e-3f);
  EXPECT_FLOAT_EQ(one(5, -268, 2.0f, 1.0f), -(80.0f + 0.049f) * 2.0f + 1.0f);
  // All ten gear points are 0 here. The 21 is gear 10 with scale and offset applied, 10 * 2 + 1,
  // and raw 0 gives gear 0, so just the offset.
  EXPECT_EQ(one(90, 5000, 2.0f, 1.0f), 21.0f);
  EXPECT_EQ(one(90, 0, 2.0f, 1.0f), 1.0f);
  uint8_t unknown = 0;
  const int16_t r[] = {5};
  Convert(3, none, r, 1.0f, 0.0f, 0, &unknown);
  EXPECT_EQ(unknown, 1);
  Convert(70, none, r, 1.0f, 0.0f, 0, &unknown);
  EXPECT_EQ(unknown, 0);
  // A zero range fills with the offset, no-data samples included.
  const int16_t withNoData[] = {-30000, 5, 1000};
  for (float v : Convert(17, {3.0f, 0.0f, 3.0f, 1.0f, 0.0f}, withNoData, 2.0f, 7.0f, 0)) EXPECT_EQ(v, 7.0f);
}

TEST(DrkRawConversion, GearHoldBands) {
  uint16_t points[10] = {500, 1000, 1500, 9000, 9000, 9000, 9000, 9000, 9000, 9000};
  std::array<float, 5> p{};
  // The ten 16-bit points travel in the bytes of the five float parameters; both arrays take 20
  // bytes.
  std::memcpy(p.data(), points, sizeof points);
  // The order of the samples matters, as the gear is held: 760 is nearer to 1000 (240 away) than
  // to 500 (260 away), yet stays in gear 0 after 520. Only 990 is close enough to move to gear 1.
  const int16_t raw[] = {520, 760, 990};
  for (int16_t type : {int16_t{99}, int16_t{104}}) {
    const auto out = Convert(type, p, raw, 1.0f, 0.0f, 0);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 1.0f}));
  }
  // Gear 90 with no point within 9999 of the raw value gives gear 0, not an arbitrary index.
  uint16_t far[10];
  std::fill(std::begin(far), std::end(far), uint16_t{20000});
  std::memcpy(p.data(), far, sizeof far);
  const int16_t some[] = {5, 100, 4096};
  // The offset of 0.5 shows that gear 0 was scaled and written like any other gear.
  EXPECT_EQ(Convert(90, p, some, 1.0f, 0.5f, 0), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

// Long measures of the costly types go through a table of the results over their raw range;
// every value must be the one a call for that sample alone gives.
TEST(DrkRawConversion, LongMeasuresGiveTheSameValues) {
  std::vector<int16_t> everyValue;  // the whole range, four times over: table road
  // The counter is wider than the samples because an int16_t can't go below -32768, so the loop
  // would never end.
  for (int round = 0; round < 4; ++round)
    for (int32_t r = 32767; r >= -32768; --r) everyValue.push_back(static_cast<int16_t>(r));
  everyValue.push_back(0);
  std::vector<int16_t> narrow;  // a narrow range of a real sensor, no-data values among it
  // 7919 and 16001 share no factor, so the steps visit each value from -13000 to 3000 in scattered
  // order, and 100000 samples go round more than six times.
  for (uint32_t i = 0; i < 100000; ++i) narrow.push_back(static_cast<int16_t>(-13000 + (i * 7919u) % 16001u));
  const std::array<float, 5> p{100.0f, 2.0f, 2100.0f, 1e-6f, 1e-9f};
  for (const std::vector<int16_t>* raw : {&everyValue, &narrow}) {
    for (int16_t type : {5, 12, 58, 81, 82, 83, 84, 85, 87, 88, 94, 97, 52, 70, 7, 86}) {
      const auto bulk = Convert(type, p, *raw, 1.8f, 32.0f, 0);
      for (size_t i = 0; i < raw->size(); ++i) {
        const int16_t one[] = {(*raw)[i]};
        // The single sample is the reference, converted with the same parameters, scale and offset
        // as the series.
        const float alone = Convert(type, p, one, 1.8f, 32.0f, 0)[0];
        ASSERT_TRUE(SameValue(bulk[i], std::bit_cast<uint32_t>(alone))) << type << " raw " << one[0];
        // Leaves only the loop over samples; the next type still runs.
        if (raw == &everyValue && i > 65536) break;  // one round of the whole range is enough to compare
      }
    }
  }
}

TEST(DrkRawConversion, GearTableGivesTheSameGears) {
  // The shapes are points in rising order, in falling order, out of order with some close
  // together, and all equal.
  const drk_sensors::GearCalibration shapes[] = {
      {500, 1000, 1500, 2000, 2500, 3000, 9000, 9000, 9000, 9000},
      {3000, 2000, 1000, 9000, 9000, 9000, 9000, 9000, 9000, 9000},
      {800, 900, 3000, 3050, 4000, 600, 9000, 200, 9000, 9000},
      {9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000},
  };
  std::vector<int16_t> raw;
  uint32_t x = 12345;
  for (uint32_t i = 0; i < 200000; ++i) {
    // A fixed seed and unsigned wrap-around give the same series in each run.
    x = x * 1103515245u + 12345u;
    // Gives values from -200 to 4799, so some lie below the lowest point and many between points.
    raw.push_back(static_cast<int16_t>((x >> 8) % 5000) - 200);
  }
  raw.push_back(32767);
  for (const auto& points : shapes) {
    std::vector<float> table(raw.size()), search(raw.size());
    // The two calls differ only in the last argument. They run over the whole series because a
    // held gear depends on the samples before it, so comparing samples one at a time would miss
    // the hold.
    drk_sensors::GearsWithHold(points, raw.data(), table.data(), static_cast<uint32_t>(raw.size()), 2.0f,
                               1.0f, true);
    drk_sensors::GearsWithHold(points, raw.data(), search.data(), static_cast<uint32_t>(raw.size()), 2.0f,
                               1.0f, false);
    EXPECT_EQ(table, search);
  }
}

TEST(DrkRawConversion, ZeroCountWritesNothing) {
  float out = F(kUntouched);
  uint8_t unknown = 0;
  const int16_t raw = 5;
  const std::array<float, 5> p{};
  ConvertSensorSamples(nullptr, 70, &raw, &out, p, 0, unknown, 1.0f, 0.0f, 0);
  EXPECT_TRUE(SameValue(out, kUntouched));
}

TEST(DrkPolynomialConversion, ModesAndThresholdsAgainstIndependentValues) {
  for (const PolynomialCase& c : kPolynomialCases) {
    const SPolynomial poly{F(c.c[0]), F(c.c[1]), F(c.c[2]), F(c.c[3]), F(c.c[4])};
    const SPolynomialThreshold threshold{c.threshold.on, c.threshold.below, F(c.threshold.threshold)};
    float out[14];
    ConvertPolynomialSamples(kPolyRaw, out, 14, poly, F(c.scale), F(c.offset), c.mode, threshold);
    for (size_t i = 0; i < 14; ++i)
      EXPECT_TRUE(SameValue(out[i], c.expected[i]))
          << "mode " << c.mode << " scale " << F(c.scale) << " threshold " << threshold.on << threshold.below
          << " raw " << kPolyRaw[i] << ": " << out[i] << " expected " << F(c.expected[i]);
  }
}

TEST(DrkPolynomialConversion, ThresholdsBySensorCode) {
  // Code 335 has its threshold even with a second argument of 0, whereas 338 needs a 1 and
  // otherwise comes back off with threshold 0. The last check shows that the 1 alone turns nothing
  // on for another code.
  const SPolynomialThreshold t335 = PolynomialThresholdFor(335, 0);
  EXPECT_TRUE(t335.on);
  EXPECT_TRUE(t335.below);
  EXPECT_EQ(t335.threshold, 2.5f);
  const SPolynomialThreshold t338 = PolynomialThresholdFor(338, 1);
  EXPECT_TRUE(t338.on);
  EXPECT_FALSE(t338.below);
  EXPECT_EQ(t338.threshold, 0.5f);
  const SPolynomialThreshold t338plain = PolynomialThresholdFor(338, 0);
  EXPECT_FALSE(t338plain.on);
  EXPECT_EQ(t338plain.threshold, 0.0f);
  EXPECT_FALSE(PolynomialThresholdFor(5, 1).on);
}

}  // namespace
