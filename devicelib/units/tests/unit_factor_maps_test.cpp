// The factor maps: their contents, the factor and offset rules, and the worked results.
#include "units/unit_factor_maps.h"

#include <gtest/gtest.h>

namespace {

// Gives the shared maps by reference. The tests read the same object, so none of them may depend
// on changing it.
const UnitFactorMaps& M() {
  return GetUnitFactorMaps();
}

TEST(UnitFactorMaps, EveryInverseMatchesItsFactor) {
  const UnitFactorMaps& m = M();
  // The pairs are listed by hand, 29 of them. A new member of the maps goes unchecked until it is
  // added here and, if it has factors, counted below.
  const UnitFactorMapPair* pairs[] = {&m.length,
                                      &m.speed,
                                      &m.acceleration,
                                      &m.time,
                                      &m.angularVelocity,
                                      &m.temperature,
                                      &m.pressure,
                                      &m.frequency,
                                      &m.angle,
                                      &m.voltage,
                                      &m.power,
                                      &m.energy,
                                      &m.volume,
                                      &m.volumeFlow,
                                      &m.massFlow,
                                      &m.grip,
                                      &m.fuelConsumption,
                                      &m.fuelEconomy,
                                      &m.energyConsumption,
                                      &m.energyEconomy,
                                      &m.engineSpeed,
                                      &m.mass,
                                      &m.force,
                                      &m.density,
                                      &m.magneticField,
                                      &m.torque,
                                      &m.surface,
                                      &m.springForceRate,
                                      &m.damperForceRate};
  size_t filled = 0;
  for (const UnitFactorMapPair* p : pairs) {
    // Equal sizes, together with finding each factor's unit in the inverse map below, prove that
    // both maps have the same keys.
    ASSERT_EQ(p->factor.size(), p->inverse.size());
    filled += p->factor.empty() ? 0 : 1;
    // The inverse must be the rounded quotient itself, not a separately typed constant; the exact
    // results in the other tests depend on its last digit.
    for (const auto& [unit, factor] : p->factor) EXPECT_EQ(p->inverse.at(unit), 1.0 / factor);
  }
  // 29 pairs less the two for energy consumption and energy economy, which are present but empty.
  EXPECT_EQ(filled, 27u);
  EXPECT_TRUE(m.energyConsumption.factor.empty());
  EXPECT_TRUE(m.energyEconomy.factor.empty());
  EXPECT_EQ(m.length.factor.size(), 7u);
  EXPECT_EQ(m.volumeFlow.factor.size(), 10u);
  EXPECT_EQ(m.temperatureOffset.size(), 3u);
  // The negated offsets are kept in a map of their own, which has to follow each change of an
  // offset.
  for (const auto& [unit, offset] : m.temperatureOffset)
    EXPECT_EQ(m.temperatureNegatedOffset.at(unit), -offset);
}

TEST(UnitFactorMaps, KeysAreExactAndOrderedByCodeUnits) {
  const UnitFactorMap& length = M().length.factor;
  EXPECT_EQ(length.count(u"km"), 1u);
  EXPECT_EQ(length.count(u"KM"), 0u);
  EXPECT_EQ(length.count(u"km "), 0u);
  // Upper case sorts before lower case by code unit; a prefix sorts before its extensions.
  std::u16string previous;
  for (const auto& [unit, factor] : M().pressure.factor) {
    // The strict comparison starts from an empty text, so it also fails if the first key is empty.
    EXPECT_LT(previous, unit);
    previous = unit;
  }
  EXPECT_EQ(M().pressure.factor.begin()->first, u"Hg");
  EXPECT_EQ(std::next(M().pressure.factor.begin())->first, u"Pa");
}

TEST(UnitFactorMaps, FactorAndOffsetRules) {
  const UnitFactorMaps& m = M();
  // The factor goes from the first unit to the second: the first one's factor times the second
  // one's inverse.
  EXPECT_EQ(UnitFactor(m.angularVelocity.factor, m.angularVelocity.inverse, u"deg/s", u"rad/s"),
            0.017453292519944444);
  // Equal units are not short-cut: the factor is multiplied by its own rounded inverse, which here
  // misses 1.0 by the last digit. Returning 1.0 early would change this result.
  EXPECT_EQ(UnitFactor(m.acceleration.factor, m.acceleration.inverse, u"ft/s2", u"ft/s2"),
            0.9999999999999999);
  EXPECT_EQ(UnitFactor(m.grip.factor, m.grip.inverse, u"ft/s2", u"ft/s2"), 1.0);
  // One kWh is 1000 W for 3600 s, hence 3600000 J.
  EXPECT_EQ(UnitFactor(m.energy.factor, m.energy.inverse, u"kWh", u"J"), 3600000);
  EXPECT_EQ(UnitFactor(m.massFlow.factor, m.massFlow.inverse, u"kg/h", u"kg/s"), 0.0002777777777777778);
  EXPECT_EQ(UnitFactor(m.springForceRate.factor, m.springForceRate.inverse, u"kN/m", u"N/m"), 1000);
  EXPECT_EQ(UnitFactor(m.surface.factor, m.surface.inverse, u"mm2", u"m2"), 0.000001);
  // Two texts for the same unit share one factor, so going between them gives exactly 1.0.
  EXPECT_EQ(UnitFactor(m.volume.factor, m.volume.inverse, u"USgal", u"gal"), 1.0);
  EXPECT_EQ(UnitFactor(m.mass.factor, m.mass.inverse, u"pound", u"lb"), 1.0);
  EXPECT_EQ(UnitFactor(m.pressure.factor, m.pressure.inverse, u"Hg", u"inHg"), 1.0);
  // A missing unit on either side gives 1.0, the same answer as for two names of one unit, so 1.0
  // doesn't prove that the units were found.
  EXPECT_EQ(UnitFactor(m.length.factor, m.length.inverse, u"KM", u"m"), 1.0);
  EXPECT_EQ(UnitFactor(m.length.factor, m.length.inverse, u"km", u"bar"), 1.0);
  EXPECT_EQ(UnitFactor(m.energyConsumption.factor, m.energyConsumption.inverse, u"kWh/hkm", u"Wh/m"), 1.0);

  // The offset needs the factor maps as well, because it has to be expressed in the target unit: C
  // to F adds about 32, while the way back subtracts 32 / 1.8, about 17.78.
  const auto offset = [&](const char16_t* from, const char16_t* to) {
    return UnitOffset(m.temperature.factor, m.temperatureOffset, m.temperature.inverse,
                      m.temperatureNegatedOffset, from, to);
  };
  EXPECT_EQ(offset(u"C", u"F"), 31.999999999999936);
  EXPECT_EQ(offset(u"F", u"C"), -17.77777777777777);
  EXPECT_EQ(offset(u"K", u"C"), -273.15);
  // With a unit that is missing, or written in the wrong case as below, the offset is 0.0, to go
  // with the neutral factor 1.0.
  EXPECT_EQ(offset(u"C", u"km"), 0.0);
  EXPECT_EQ(offset(u"c", u"F"), 0.0);
}

// Code that holds a reference to the maps relies on this: building again must neither move them
// nor alter their contents.
TEST(UnitFactorMaps, BuildingAgainChangesNothing) {
  const UnitFactorMaps* before = &M();
  const double factor = M().speed.factor.at(u"km/h");
  BuildUnitTables();
  BuildUnitTables();
  EXPECT_EQ(&M(), before);
  EXPECT_EQ(M().speed.factor.at(u"km/h"), factor);
  EXPECT_EQ(M().speed.factor.size(), 8u);
}

}  // namespace
