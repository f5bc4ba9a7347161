// The unit groups and the function code table: their shape as stated for them, and the lookups
// that read them.
#include "units/unit_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "units/unit_catalogue.h"
#include "units_tool.h"

namespace {

// The counts are fixed, so a record, group or row added to the tables must be counted here too.
TEST(UnitGroups, CountsAndShape) {
  EXPECT_EQ(UnitGroups.size(), 72u);
  EXPECT_EQ(UnitDescriptorRecords.size(), 183u);
  ASSERT_EQ(FunctionCodeTable.size(), 209u);
  EXPECT_EQ(FunctionCodeTable.back().code, kFunctionCodeEndRow);
  EXPECT_EQ(FunctionCodeTable.back().unitCount, 0u);
  EXPECT_STREQ(FunctionCodeTable.back().name, "");

  // The groups tile the records in order.
  const SUnitDescriptor* next = UnitDescriptorRecords.data();
  for (const SUnitGroup& g : UnitGroups) {
    // next is where the previous group ended, so a gap or an overlap shows at the first group that
    // doesn't start there.
    EXPECT_EQ(g.first, next) << g.name;
    ASSERT_GE(g.count, 1u) << g.name;
    next += g.count;
    for (uint32_t i = 0; i < g.count; ++i) {
      const SUnitDescriptor& d = g.first[i];
      // Seven characters at most, which leaves room for the terminator in eight bytes.
      EXPECT_LT(std::strlen(d.Symbol), 8u);
      EXPECT_EQ(d.WideSymbolLength, -1);
      if (d.AliasIndex != -1) {
        // An alias index counts from the start of its own group, not of the whole record table.
        // The check must stop the test because the next line reads through the index.
        ASSERT_LT(d.AliasIndex, static_cast<int32_t>(g.count)) << g.name;
        // An alias points straight at a record that is no alias itself, so a lookup needs a single
        // step and can't run in a circle.
        EXPECT_EQ(g.first[d.AliasIndex].AliasIndex, -1) << g.name;
      }
      // The time group named here is exempt, as its two texts may differ; elsewhere they must be
      // equal.
      if (std::strcmp(g.name, "Lap, split and reference times") != 0) {
        EXPECT_STREQ(d.AltSymbol, d.Symbol);
      }
    }
  }
  // Ending exactly at the end of the table shows that no record is left without a group.
  EXPECT_EQ(next, UnitDescriptorRecords.data() + UnitDescriptorRecords.size());

  // Every row but the end row points at a whole group; every group is used; no code twice.
  std::set<const SUnitDescriptor*> used;
  std::set<uint32_t> codes;
  // The first 208 rows leave out the end row, which has no units to point at.
  for (const SFunctionCodeRow& row : FunctionCodeTable.first(208)) {
    EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    EXPECT_NE(row.code & 0x7F, 51u);
    bool found = false;
    // Start and count must both match, so a row can't point into the middle of a group or cover
    // just part of it.
    for (const SUnitGroup& g : UnitGroups) found |= g.first == row.units && g.count == row.unitCount;
    EXPECT_TRUE(found) << row.name;
    used.insert(row.units);
  }
  // Each row was matched to a group above, so 72 different starts mean that all 72 groups are
  // used.
  EXPECT_EQ(used.size(), 72u);
}

TEST(UnitGroups, EmptyRecord) {
  EXPECT_STREQ(EmptyUnitDescriptor.Symbol, "");
  EXPECT_STREQ(EmptyUnitDescriptor.AltSymbol, "");
  // Scale 1 and offset 0 leave a value unchanged, so applying this record to a code without a row
  // does no harm to the number.
  EXPECT_EQ(EmptyUnitDescriptor.Scale, 1.0f);
  EXPECT_EQ(EmptyUnitDescriptor.Offset, 0.0f);
  EXPECT_EQ(EmptyUnitDescriptor.DefaultDecimals, 0);
  EXPECT_EQ(EmptyUnitDescriptor.AliasIndex, -1);
  EXPECT_EQ(EmptyUnitDescriptor.WideSymbolLength, -1);
}

TEST(UnitGroups, InitCopiesBoundedTexts) {
  SUnitDescriptor d{};
  // The offset comes before the scale in the argument list. Both are floats, so swapping them
  // would compile without complaint.
  SUnitDescriptor& same = SUnitDescriptor::Init(d, "kWh/hkmX", "ms", 32.0f, 1.8f, 1, 2, 0, 3, -1);
  EXPECT_EQ(&same, &d);
  // The eight characters given are cut to seven plus the terminator.
  EXPECT_STREQ(d.Symbol, "kWh/hkm");
  EXPECT_STREQ(d.AltSymbol, "ms");
  EXPECT_EQ(d.Offset, 32.0f);
  EXPECT_EQ(d.Scale, 1.8f);
  EXPECT_EQ(d.MaxDecimals, 2);
  EXPECT_EQ(d.AliasIndex, 3);
}

// Packs the quantity into bits 0 to 6, the object into bits 7 to 14 and the last part above them:
// Code(14, 4, 0) is 14 + 512 = 526. Nothing is masked, so q must stay below 128 and o below 256,
// or they spill into the next part.
constexpr uint32_t Code(uint32_t q, uint32_t o, uint32_t p) {
  return q + o * 128 + p * 32768;
}

TEST(UnitCatalogue, RecordForAUnitText) {
  const SUnitDescriptor& psi = CatalogueUnitDescriptor(Code(14, 4, 0), u"psi");
  EXPECT_STREQ(psi.Symbol, "psi");
  EXPECT_EQ(psi.Scale, 14.5038f);
  EXPECT_EQ(psi.DefaultDecimals, 0);
  // This group has no kPa, so the lookup falls back to its first record, bar, instead of failing.
  // The caller must read the symbol to learn which unit it got.
  EXPECT_STREQ(CatalogueUnitDescriptor(Code(14, 4, 0), u"kPa").Symbol, "bar");
  // USgal is an alias, and the lookup answers the record it points at, with that record's symbol
  // and scale.
  EXPECT_STREQ(CatalogueUnitDescriptor(Code(22, 11, 0), u"USgal").Symbol, "gal");
  EXPECT_EQ(CatalogueUnitDescriptor(Code(22, 11, 0), u"USgal").Scale, 0.264172f);
  const SUnitDescriptor& gph = CatalogueUnitDescriptor(Code(24, 11, 0), u"USgal/h");
  // Addresses are compared, which proves that the answer is the table's own record and not an
  // equal copy.
  EXPECT_EQ(&gph, FindFunctionCodeRow(Code(24, 11, 0))->units + 5);
  // A lap time finds its first record for any text, the blank symbol included.
  const SFunctionCodeRow* lap = FindFunctionCodeRow(Code(18, 19, 0));
  for (const char16_t* text : {u" ", u"sec", u"ms", u""})
    EXPECT_EQ(&CatalogueUnitDescriptor(Code(18, 19, 0), text), lap->units);
  std::vector<std::u16string> units;
  CatalogueListUnits(Code(18, 19, 0), units);
  EXPECT_EQ(units, (std::vector<std::u16string>{u" ", u" "}));
  // A code without a row.
  EXPECT_EQ(&CatalogueUnitDescriptor(28, u"V"), &EmptyUnitDescriptor);
  // Null is not treated like an unknown text: it gives the empty record even though this code has
  // a row.
  EXPECT_EQ(&FindUnitDescriptor(Code(14, 4, 0), nullptr), &EmptyUnitDescriptor);
  EXPECT_EQ(CatalogueDefaultUnit(28), u"");
  EXPECT_EQ(CatalogueUnitDecimals(28, u"V"), 0);
  // The odometer's samples are metres shown in km.
  const SUnitDescriptor& odometer = CatalogueUnitDescriptor(Code(8, 44, 0), u"");
  EXPECT_EQ(CatalogueDefaultUnit(Code(8, 44, 0)), u"km");
  // 12345 m times a scale of about 0.001 gives 12.345 km; the margin covers the rounding of the
  // float scale.
  EXPECT_NEAR(12345 * odometer.Scale + odometer.Offset, 12.345, 1e-5);
}

TEST(UnitCatalogue, DefaultAndNormalisedUnits) {
  struct Case {
    uint32_t code;
    const char16_t* unit;
    const char16_t* normalised;
    const char16_t* defaultUnit;
  } const cases[] = {
      {0x10, u"", u"km/h", u"km/h"},
      {0xA8010, u"mph", u"mph", u"km/h"},
      {0x11, u"K", u"C", u"C"},
      {0x11, u"F", u"F", u"C"},
      {0xB8A07, u"deg", u"deg7", u"deg7"},
      {0x28A07, u"rad", u"rad", u"deg"},
      {0xC9E, u"AFR", u"A/F", u"AFR"},
      {0xC9E, u"x", u"A/F", u"AFR"},
      {0x1C, u"V", u"", u""},
      {0x1A, u"", u"Pckt", u"Pckt"},
      {0x16, u"USgal", u"gal", u"l"},
      {0x14, u"ft/s", u"ft/s", u"km/h"},
      {0x2994, u"km/h", u"km/h", u"m/s"},
      {0x101C, u"", u"", u""},
  };
  for (const Case& c : cases) {
    // Normalising follows aliases and the default does not: for 0xC9E the default is AFR, but AFR
    // and the unknown x both normalise to A/F. A stored default may therefore change once it is
    // normalised.
    EXPECT_EQ(CatalogueNormalizeUnit(c.code, c.unit), c.normalised) << std::hex << c.code;
    // The whole code counts. 0x14 and 0x2994 share quantity 20 but default to km/h and m/s;
    // 0xB8A07 and 0x28A07 differ just in the part above bit 14 and default to deg7 and deg.
    EXPECT_EQ(CatalogueDefaultUnit(c.code), c.defaultUnit) << std::hex << c.code;
  }
}

TEST(UnitCatalogue, Decimals) {
  const uint32_t latitude = Code(7, 20, 0);
  EXPECT_EQ(CatalogueClampDecimals(latitude, u"deg", 4), 6);
  EXPECT_EQ(CatalogueClampDecimals(latitude, u"deg", 7), 7);
  // Out of range does not mean the nearest bound: 7 is accepted, but 8 falls back to 6, as do 4
  // and -1.
  EXPECT_EQ(CatalogueClampDecimals(latitude, u"deg", 8), 6);
  EXPECT_EQ(CatalogueClampDecimals(latitude, u"deg", -1), 6);
  // For this unit each number tried ends at 1, those below and above it alike.
  for (const int32_t n : {-1, 0, 1, 2, 3, 4}) EXPECT_EQ(CatalogueClampDecimals(45, u"m2", n), 1);
  EXPECT_EQ(CatalogueMaxDecimals(latitude, u"rad"), 4);
  EXPECT_EQ(CatalogueMinDecimals(latitude, u"rad"), 2);
  // An unknown unit takes the first record's own decimals.
  EXPECT_EQ(CatalogueUnitDecimals(0xC9E, u"x"), 2);
  EXPECT_EQ(CatalogueUnitDecimals(0x16, u"USgal"), 2);
}

TEST(UnitCatalogue, ListsAndMaps) {
  // The leftover entry shows that the list is replaced, not appended to.
  std::vector<std::u16string> units = {u"stale"};
  CatalogueListUnits(Code(22, 11, 0), units);
  // USgal is missing because aliases are left out of the list.
  EXPECT_EQ(units, (std::vector<std::u16string>{u"l", u"gal", u"UKgal"}));
  CatalogueListUnits(0xC9E, units);
  // The default of this code, AFR, is an alias, so it does not appear in its own list of units.
  EXPECT_EQ(units, (std::vector<std::u16string>{u"A/F"}));
  CatalogueListUnits(28, units);
  EXPECT_TRUE(units.empty());
  std::map<std::u16string, std::u16string> map;
  CatalogueMapUnits(0xC9E, map, false);
  // Each text the code accepts is mapped to its normalised unit, aliases included.
  EXPECT_EQ(map, (std::map<std::u16string, std::u16string>{{u"A/F", u"A/F"}, {u"AFR", u"A/F"}}));
  CatalogueMapUnits(0xC9E, map, true);
  // With the flag set, the aliases are left out. That AFR is gone also shows that the map is
  // emptied before it is filled.
  EXPECT_EQ(map, (std::map<std::u16string, std::u16string>{{u"A/F", u"A/F"}}));
}

TEST(UnitCatalogue, Conversions) {
  // The answer is a record used only for its Scale and Offset, applied as value * Scale + Offset.
  SUnitDescriptor c = CatalogueConversion(0x11, u"C", u"F");
  EXPECT_EQ(c.Scale, 1.8f);
  EXPECT_EQ(c.Offset, 32.0f);
  c = CatalogueConversion(0x11, u"F", u"C");
  EXPECT_FLOAT_EQ(c.Scale, 0.5555556f);
  EXPECT_FLOAT_EQ(c.Offset, -17.777779f);
  // 100 F * 0.5555556 is 55.5556, less 17.7778 gives 37.7778 C.
  EXPECT_NEAR(100 * c.Scale + c.Offset, 37.7778, 1e-4);
  // Scale 0 means that there is no conversion: equal units, or K, which this code does not offer.
  // A caller must test for it before multiplying, or each value becomes 0.
  for (const auto& [from, to] : {std::pair{u"C", u"C"}, {u"C", u"K"}, {u"K", u"C"}}) {
    c = CatalogueConversion(0x11, from, to);
    EXPECT_EQ(c.Scale, 0.0f);
    EXPECT_EQ(c.Offset, 0.0f);
  }
  // Two different texts for one unit give a true conversion with scale 1, unlike the same text
  // given twice above.
  c = CatalogueConversion(0x16, u"USgal", u"gal");
  EXPECT_EQ(c.Scale, 1.0f);
  EXPECT_EQ(c.Offset, 0.0f);
  // A code without a row also answers scale 0 here, not the scale 1 of the empty record.
  EXPECT_EQ(CatalogueConversion(28, u"a", u"b").Scale, 0.0f);
}

// The groups' scales are stored with three to six figures.
TEST(UnitCatalogue, GroupScalesAgreeWithGnuUnits) {
  // The tool's expressions hold the value 1 themselves, so they are passed on as they stand, with
  // no pattern to fill in.
  struct Case {
    uint32_t code;
    const char16_t* from;
    const char16_t* to;
    const char* gnuFrom;
    const char* gnuTo;
  } const cases[] = {
      {0x3, u"g", u"ft/s2", "1 gravity", "ft/s^2"},
      {0x4, u"rad", u"arcsec", "1 radian", "arcsec"},
      {0x5, u"deg/s", u"rpm", "1 degree/s", "rev/min"},
      {0x8, u"mi", u"ft", "1 mile", "ft"},
      {0xD, u"kW", u"HP", "1 kW", "hp"},
      {0xD, u"CV", u"W", "1 metrichorsepower", "W"},
      {0xE, u"bar", u"inHg", "1 bar", "inHg"},
      {0xE, u"mmHg", u"psi", "1 mmHg", "psi"},
      {0x10, u"km/h", u"ft/s", "1 km/hr", "ft/s"},
      {0x14, u"in/s", u"m/min", "1 inch/s", "m/min"},
      {0x12, u"h", u"us", "1 hr", "microsecond"},
      {0x16, u"UKgal", u"l", "1 brgallon", "liter"},
      {0x18, u"gal/h", u"ml/s", "1 usgallon/hr", "ml/s"},
      {0x22, u"g/hmi", u"l/hkm", "1 usgallon/(100 mile)", "liter/(100 km)"},
      {0x23, u"mpgUK", u"km/l", "1 mile/brgallon", "km/liter"},
      {0x25, u"uT", u"mG", "1 microtesla", "milligauss"},
      {0x28, u"kg/m3", u"lb/ft3", "1 kg/m^3", "lb/ft^3"},
      {0x29, u"N", u"lbf", "1 N", "lbf"},
      {0x2B, u"lb", u"kg", "1 lb", "kg"},
      {0x13, u"lbf*ft", u"kgf*m", "1 lbf ft", "kgf m"},
      {0x2D, u"in2", u"ft2", "1 inch^2", "ft^2"},
      {0x2E, u"lb/in", u"kN/m", "1 lbf/inch", "kN/m"},
      {0x30, u"kWh/hmi", u"Wh/m", "1 kWh/(100 mile)", "Wh/m"},
      {0x31, u"mi/kWh", u"m/kWh", "1 mile/kWh", "m/kWh"},
      {0x32, u"J", u"Wh", "1 J", "Wh"},
      {0x11, u"C", u"F", "tempC(1)", "tempF"},
  };
  for (const Case& c : cases) {
    const auto expected = AskGnuUnits(c.gnuFrom, c.gnuTo);
    ASSERT_TRUE(expected) << c.gnuFrom << " (GNU units comes with scripts/setup.sh)";
    const SUnitDescriptor conversion = CatalogueConversion(c.code, c.from, c.to);
    // Scale 0 would mean that one of the units wasn't found, which is clearer to report here than
    // as a wrong number below.
    ASSERT_NE(conversion.Scale, 0.0f) << c.gnuFrom;
    // For the value 1 the result is simply scale plus offset: 1 C gives 1.8 + 32 = 33.8 F. The
    // margin of one part in a thousand allows for the rounded scales, about 5.28 ft on a mile.
    EXPECT_NEAR(conversion.Scale + conversion.Offset, *expected, std::fabs(*expected) * 1e-3) << c.gnuFrom;
  }
}

}  // namespace
