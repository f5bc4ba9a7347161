// Value-to-raw of early DRK files against values computed apart from the code
// (expected_value_to_raw.py), under metric and imperial units, and back through the decoding.
#include "parsers/drk/sensors/value_to_raw.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "parsers/drk/sensors/raw_conversion.h"
#include "units_fixture.h"

namespace {

// Parameters are bit patterns, while raw holds the expected samples in the order of kValues. The
// check indexes raw by value position, so kValues may have no more than 20 entries.
struct ValueToRawCase {
  int16_t type;
  uint32_t params[5];
  bool imperial;
  int16_t raw[20];
  int16_t typeAfter;
  int16_t kind;
  uint32_t paramsAfter[5];
};

#include "expected_value_to_raw.inc"

float F(uint32_t b) {
  return std::bit_cast<float>(b);
}

TEST(DrkValueToRaw, EveryTypeAgainstIndependentValues) {
  std::vector<float> values;
  for (uint32_t b : kValues) values.push_back(F(b));
  // One units manager serves a whole pass, and the cases meant for the other unit system are
  // skipped.
  for (bool imperial : {false, true}) {
    auto units = MakeUnits({.speedImperial = imperial,
                            .temperatureImperial = imperial,
                            .pressureImperial = imperial,
                            .distanceImperial = imperial});
    for (const ValueToRawCase& c : kValueToRawCases) {
      if (c.imperial != imperial) continue;
      int16_t type = c.type;
      // The odd starting kind, like the 0x5A5A fill of raw below, makes an output that was never
      // written fail the comparison.
      int16_t kind = -99;
      std::array<float, 5> p{};
      for (size_t i = 0; i < 5; ++i) p[i] = F(c.params[i]);
      std::vector<int16_t> raw(values.size(), 0x5A5A);
      DrkValueToRaw(type, kind, values.data(), raw.data(), p, static_cast<uint32_t>(values.size()), *units);
      SCOPED_TRACE(testing::Message() << "type " << c.type << (imperial ? " imperial" : " metric") << " P0 "
                                      << F(c.params[0]) << " P1 " << F(c.params[1]));
      EXPECT_EQ(type, c.typeAfter);
      EXPECT_EQ(kind, c.kind);
      // Comparing bits instead of floats tells -0 from 0 and lets a NaN parameter match itself.
      for (size_t i = 0; i < 5; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(p[i]), c.paramsAfter[i]) << "P" << i;
      for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(raw[i], c.raw[i]) << "value " << values[i];
    }
  }
}

// Type 7 leaves as type 70 with 0.01 in P0, and the decoding must work from that rewritten type
// and those parameters alone.
TEST(DrkValueToRaw, RoundTripThroughTheLinearType) {
  auto units = MakeUnits();
  int16_t type = 7;
  int16_t kind = 0;
  std::array<float, 5> p{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  const float values[] = {12.345f, 700.0f};
  int16_t raw[2] = {};
  DrkValueToRaw(type, kind, values, raw, p, 2, *units);
  EXPECT_EQ(type, 70);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(p, (std::array<float, 5>{0.01f, 0.0f, 0.0f, 0.0f, 0.0f}));
  // 12.345 / 0.01 is 1234.5, cut to 1234, so the value read back is 12.34: the trip may lose up to
  // one step.
  EXPECT_EQ(raw[0], 1234);
  float back[2];
  uint8_t unknown = 0;
  ConvertSensorSamples(nullptr, type, raw, back, p, 2, unknown, 1.0f, 0.0f, 0);
  EXPECT_EQ(back[0], 12.34f);
  // 700 / 0.01 is 70000, beyond 16 bits: its low 16 bits are kept.
  EXPECT_EQ(raw[1], 4464);
  EXPECT_EQ(back[1], 4464.0f * 0.01f);
}

TEST(DrkValueToRaw, NamedEdges) {
  // A result beyond 16 bits wraps, 70000 - 65536 = 4464, but one beyond 32 bits, such as 3e9,
  // becomes 0 instead of wrapping.
  EXPECT_EQ(DrkRawFromValue(70000.0f), 4464);
  EXPECT_EQ(DrkRawFromValue(-1.9f), -1);
  EXPECT_EQ(DrkRawFromValue(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(DrkRawFromValue(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(DrkRawFromValue(-std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(DrkRawFromValue(3e9f), 0);
  EXPECT_EQ(DrkRawFromValue(-3e9f), 0);
  auto units = MakeUnits();
  const float values[] = {1.0f, 2.0f};
  int16_t raw[2] = {9, 9};
  int16_t kind = 0;
  // Type 56 is first renamed to 84, which has no formula of its own and so takes the 0.01 step:
  // 2.0 gives 200.
  int16_t type = 56;
  std::array<float, 5> p{7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
  DrkValueToRaw(type, kind, values, raw, p, 2, *units);
  EXPECT_EQ(type, 84);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(raw[1], 200);
  // Equal P0 and P1 leave type 999 an empty range, which must give zeros and not a division by
  // zero.
  type = 999;
  p = {5.0f, 5.0f, 0.0f, 0.0f, 0.0f};
  DrkValueToRaw(type, kind, values, raw, p, 2, *units);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[1], 0);
  // P1 is the divisor of type 9. Dividing by zero gives a non-finite result, stored as 0; the
  // samples are preset to 9 to show that they were really written.
  type = 9;
  p = {0.0f, 0.0f, 3.0f, 0.0f, 0.0f};
  raw[0] = raw[1] = 9;
  DrkValueToRaw(type, kind, values, raw, p, 2, *units);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[1], 0);
  EXPECT_EQ(DrkSensorMeasureKind(1000), 1);
  EXPECT_EQ(DrkSensorMeasureKind(12345), 1);
}

}  // namespace
