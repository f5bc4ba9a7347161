/*
 * Checks which built-in channel kinds a device code gets and the exact definition built for each
 * kind. The tests take a full set of sources, change single fields or apply a gearing, and compare
 * the resulting formula text, limits and flags. A kind whose sources are missing gives an empty
 * optional, so a result is dereferenced only where the sources allow the kind. No file is loaded
 * here.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <utility>

#include "parsers/drk/math/builtin_channels.h"

namespace {

// Holds what kinds 1 to 5 and 12 need. The values are expected back in the definitions: both names
// in the formulas, 40 as the divisor of kind 5, rate code 4 in kinds 1 to 5 and rate code 3 in
// kind 12. The gearing is left unset, so the defaults 18, 80 and 1524 appear.
BuiltInSources Sources() {
  BuiltInSources s;
  s.hasEngineSpeed = true;
  s.engineSpeedName = "RPM";
  s.engineSpeedRateCode = 4;
  s.engineSpeedParameter1 = 40;
  s.hasCode0 = true;
  s.code0Name = "Engine";
  s.hasEngine = true;
  s.engineRateCode = 3;
  s.speedUnitText = "km/h";
  return s;
}

// The definition keeps its limits as the bits of a float in a 32-bit word. Copying the bytes gives
// the float back, where a numeric conversion would turn the limit 85 into 1118437376.
float Word(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// The codes 47, 61 and 319 lie right beside codes that have channels, so a range that is one too
// wide shows up. The order of the kinds is compared too.
TEST(BuiltInChannels, KindsByDeviceCode) {
  for (uint32_t code : {48u, 56u, 59u, 60u})
    EXPECT_EQ(BuiltInKindsForDevice(code), (std::vector<int>{1, 2, 3, 4}));
  for (uint32_t code : {18u, 70u, 317u, 318u}) EXPECT_EQ(BuiltInKindsForDevice(code), (std::vector<int>{5}));
  for (uint32_t code : {0u, 47u, 61u, 319u}) EXPECT_TRUE(BuiltInKindsForDevice(code).empty());
}

TEST(BuiltInChannels, FormulaTextsWithDefaults) {
  const BuiltInSources s = Sources();
  struct Case {
    int kind;
    const char* name;
    const char* unit;
    const char* formula;
    int16_t measureKind;
    int16_t rateCode;
    float low, high;
  };
  const Case cases[] = {
      {1, "Speed", "km/h", "(RPM / 60000) * 18 * 1524 * 3.6000 / 80", 3, 4, 0, 85},
      {2, "CVT", "", "Engine / RPM", 1, 4, 0, 6},
      {3, "Drive", "%", "(1 - ((Engine - RPM) / Engine)) * 100", 1, 4, 0, 130},
      {4, "Linear", "g", "(deriv((((RPM / 60000) * 18) * 1524) / 80) * 0.1020)", 1, 4, -1, 3},
      {5, "SpeedCalc", "km/h", "RPM / 40.0000", 3, 4, 0, 200},
      {6, "FlagFIA", "", "FlagFIA", 8, 5, -1, 2},
      {7, "LimitFIA", "", "LimitFIA", 8, 5, -1, 2},
      {8, "ValFIA", "", "ValFIA", 8, 5, -1, 2},
      {9, "IntegFIA", "", "IntegFIA", 8, 5, 0, 20},
      {10, "Ctr30FIA", "", "Ctr30FIA", 8, 5, 0, 30},
      {11, "Ctr100FIA", "", "Ctr100FIA", 8, 5, 0, 100},
      {12, "FMI_Limiter", "", "LimiterFMI", 8, 3, 0, 100},
  };
  // The host's locale must not change the decimal point.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto d = BuildBuiltInDefinition(c.kind, s);
    // Has to be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(d.has_value());
    EXPECT_STREQ(d->name, c.name);
    EXPECT_STREQ(d->unit, c.unit);
    EXPECT_STREQ(d->formula, c.formula);
    EXPECT_EQ(d->kind, c.measureKind);
    EXPECT_EQ(d->rateCode, c.rateCode);
    EXPECT_EQ(Word(d->wordA), c.low);
    EXPECT_EQ(Word(d->wordB), c.high);
    EXPECT_EQ(d->enabled, 1);
    EXPECT_EQ(d->replace, 0);
    EXPECT_EQ(d->filterFlags, 0);
    EXPECT_EQ(d->speedReference, c.kind <= 5 ? 1 : 0);
    // 0 for kinds 10 and 11, 3 for kind 12, 2 for the rest.
    EXPECT_EQ(d->sensorByte113, c.kind == 10 || c.kind == 11 ? 0 : c.kind == 12 ? 3 : 2);
  }
  // A null result means the host lacks the German locale; nothing was changed then, and the loop
  // ran under the locale already set.
  if (previous) std::setlocale(LC_NUMERIC, "C");
  const auto linear = BuildBuiltInDefinition(4, s);
  EXPECT_EQ(linear->letterCode[0], 2);
  EXPECT_EQ(linear->letterCode[1], 11);
  EXPECT_EQ(BuildBuiltInDefinition(1, s)->letterCode[0], 19);
  EXPECT_EQ(BuildBuiltInDefinition(2, s)->letterCode[0], 70);
  EXPECT_EQ(BuildBuiltInDefinition(3, s)->letterCode[0], 71);
}

TEST(BuiltInChannels, GearingFromTheRunAndMissingSources) {
  BuiltInSources s = Sources();
  // The order of the two tooth counts doesn't matter: the larger becomes the divisor, so 90 and 15
  // give "* 15 ... / 90", and 18 and 50 further down give "* 18 ... / 50". The wheel size loses
  // its fraction, 1800.7 becoming 1800.
  ApplyGearing(s, 90, 15, 1800.7f);
  s.speedFactor = 2.2369363f;
  s.speedUnitText = "mph";
  EXPECT_STREQ(BuildBuiltInDefinition(1, s)->formula, "(RPM / 60000) * 15 * 1800 * 2.2369 / 90");
  // Zeros for all three values bring back 18, 80 and 1524, not the gearing applied before.
  ApplyGearing(s, 0, 0, 0);
  EXPECT_STREQ(BuildBuiltInDefinition(4, s)->formula, "(deriv((((RPM / 60000) * 18) * 1524) / 80) * 0.1020)");
  // One tooth count of 0 takes its default alone, as the run-based "Speed" does.
  s.speedFactor = 3.6f;
  // The 0 counts as the smaller number in either position, so it takes 18 and the 50 stays the
  // divisor.
  for (const auto& [a, b] : {std::pair<uint32_t, uint32_t>{0, 50}, {50, 0}}) {
    ApplyGearing(s, a, b, 1524);
    EXPECT_STREQ(BuildBuiltInDefinition(1, s)->formula, "(RPM / 60000) * 18 * 1524 * 3.6000 / 50")
        << a << "/" << b;
  }

  // A run record's wheel beyond an int, or not a number, is written at the edge.
  const struct {
    float wheelMm;
    const char* formula;
  } wheels[] = {{2.61401e29f, "(RPM / 60000) * 18 * 2147483647 * 3.6000 / 50"},
                {-1e10f, "(RPM / 60000) * 18 * -2147483648 * 3.6000 / 50"},
                {std::nanf(""), "(RPM / 60000) * 18 * 0 * 3.6000 / 50"},
                {-1799.9f, "(RPM / 60000) * 18 * -1799 * 3.6000 / 50"}};
  // Fractions are cut towards zero, so -1799.9 gives -1799. A wheel that is not a number is
  // written as 0, unlike a wheel of 0, which takes the default 1524.
  for (const auto& w : wheels) {
    ApplyGearing(s, 18, 50, w.wheelMm);
    EXPECT_STREQ(BuildBuiltInDefinition(1, s)->formula, w.formula) << w.wheelMm;
  }

  // No code-0 measure: CVT and Drive are not built, Speed and Linear are.
  BuiltInSources noCode0 = Sources();
  noCode0.hasCode0 = false;
  EXPECT_TRUE(BuildBuiltInDefinition(1, noCode0));
  EXPECT_FALSE(BuildBuiltInDefinition(2, noCode0));
  EXPECT_FALSE(BuildBuiltInDefinition(3, noCode0));
  EXPECT_TRUE(BuildBuiltInDefinition(4, noCode0));
  // An existing "Speed" stops kind 1 only.
  BuiltInSources speed = Sources();
  speed.hasSpeed = true;
  EXPECT_FALSE(BuildBuiltInDefinition(1, speed));
  EXPECT_TRUE(BuildBuiltInDefinition(5, speed));
  BuiltInSources none;
  // Kinds 6 to 11 need no source because their formula is just a fixed name; the others take a
  // name or a rate from a measure.
  for (int kind : {1, 2, 3, 4, 5, 12}) EXPECT_FALSE(BuildBuiltInDefinition(kind, none)) << kind;
  for (int kind = 6; kind <= 11; ++kind) EXPECT_TRUE(BuildBuiltInDefinition(kind, none)) << kind;
  EXPECT_FALSE(BuildBuiltInDefinition(0, s));
  EXPECT_FALSE(BuildBuiltInDefinition(13, s));
}

}  // namespace
