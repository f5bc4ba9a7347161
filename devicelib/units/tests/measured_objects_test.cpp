// The measured-object catalogue, its views and sort key, and the lookups over it.
#include "units/measured_objects.h"

#include <gtest/gtest.h>

#include <set>

#include "units/measured_object_code.h"
#include "units/measured_object_names.h"
#include "units/unit_catalogue.h"
#include "units/unit_groups.h"

namespace {

std::string Narrow(const std::u16string& wide) {
  return std::string(wide.begin(), wide.end());  // catalogue texts are ASCII
}

// Pins the properties the lookups build on: unique codes and names, one unbroken group per
// quantity, and the generic entry at the end of its group.
TEST(MeasuredObjectCatalogue, CountsOrderAndIdentity) {
  const MeasuredObjects& c = MeasuredObjectCatalogue();
  ASSERT_EQ(c.size(), 459u);
  EXPECT_EQ(&MeasuredObjectCatalogue(), &c);
  EXPECT_EQ(c.front().code, 692483u);
  EXPECT_EQ(c.front().name, u"GPS Inline Acceleration");
  EXPECT_EQ(c.back().code, 24u);
  EXPECT_EQ(c.back().name, u"Volume Flow");

  std::set<uint32_t> codes;
  std::set<std::u16string> names, families;
  size_t inFamilies = 0, withUnit = 0;
  std::set<uint32_t> quantities;
  // 0 can stand for "no group yet" because no entry has quantity 0; the first entry, 692483, has
  // quantity 3.
  uint32_t previousQuantity = 0;
  for (const SMeasuredObject& e : c) {
    EXPECT_TRUE(codes.insert(e.code).second) << e.code;
    EXPECT_TRUE(names.insert(e.name).second) << Narrow(e.name);
    // Codes fit in the low 29 bits.
    EXPECT_EQ(e.code >> 29, 0u);
    EXPECT_EQ(e.quantityName, FidQuantityName(static_cast<int32_t>(FidQuantityOf(e.code))));
    if (!e.familyName.empty()) {
      ++inFamilies;
      families.insert(e.familyName);
    }
    withUnit += e.unit.empty() ? 0 : 1;
    // One contiguous group per quantity, each closed by its generic entry.
    const uint32_t q = FidQuantityOf(e.code);
    // A quantity that returns after another group has started is already in the set, so its insert
    // fails and reveals the split group.
    if (q != previousQuantity) {
      EXPECT_TRUE(quantities.insert(q).second) << "quantity " << q << " in two groups";
      previousQuantity = q;
    }
  }
  EXPECT_EQ(inFamilies, 145u);
  EXPECT_EQ(families.size(), 25u);
  EXPECT_EQ(withUnit, 4u);
  // Quantities run from 1 to 50, and 28 has no entries, which leaves 49.
  EXPECT_EQ(quantities.size(), 49u);
  EXPECT_EQ(quantities.count(28), 0u);
  // Where the quantity changes, the entry before the change must be generic, meaning its code
  // equals its quantity. The last group has no such change; the check above that the final code is
  // 24 covers it.
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    if (FidQuantityOf(c[i].code) != FidQuantityOf(c[i + 1].code)) {
      EXPECT_EQ(c[i].code, FidQuantityOf(c[i].code));
    }
  }
}

// Checks the texts, flags and units of chosen entries and takes one code apart field by field.
TEST(MeasuredObjectCatalogue, Entries) {
  const SMeasuredObject& lf = FindMeasuredObject(84355857);
  EXPECT_EQ(lf.name, u"LF Tire Surface Temperature");
  EXPECT_EQ(lf.familyName, u"Tire Surface");
  EXPECT_EQ((std::vector<int>{lf.flag1, lf.flag2, lf.flag3, lf.flag4, lf.flag5}),
            (std::vector<int>{1, 0, 0, 0, 0}));
  // The quantity sits in the lowest 7 bits, the object starts at 128 and the position at 32768: 17
  // + 86 * 128 + 14 * 32768 = 469777. The left/right and front/rear details supply the remaining
  // 83886080.
  EXPECT_EQ(FidCode(17, 86, 14, 0, 2, 2), 84355857u);
  EXPECT_EQ(FidQuantityOf(84355857), 17u);
  EXPECT_EQ(FidObjectOf(84355857), 86u);
  EXPECT_EQ(FidPositionOf(84355857), 14u);
  EXPECT_EQ(FidInOutOf(84355857), 0u);
  EXPECT_EQ(FidLeftRightOf(84355857), 2u);
  EXPECT_EQ(FidFrontRearOf(84355857), 2u);
  EXPECT_EQ(FidUpDownOf(84355857), 0u);
  EXPECT_FALSE(FidIsNumbered(84355857));

  const SMeasuredObject& acceleration = FindMeasuredObject(3);
  EXPECT_EQ(acceleration.name, u"Acceleration");
  EXPECT_TRUE(acceleration.familyName.empty());
  EXPECT_EQ((std::vector<int>{acceleration.flag1, acceleration.flag2, acceleration.flag3, acceleration.flag4,
                              acceleration.flag5}),
            (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_EQ(acceleration.quantityName, u"Acceleration");

  for (const SMeasuredObject& e : MeasuredObjectCatalogue()) {
    if (e.code == 854535 || e.code == 854663)
      EXPECT_EQ(e.unit, u"deg");
    else if (e.code == 694668)
      EXPECT_EQ(e.unit, u"m");
    else if (e.code == 9234)
      EXPECT_EQ(e.unit, u"sec");
    else
      EXPECT_TRUE(e.unit.empty()) << e.code;
  }
  // These entries have position 0 but still carry in/out or up/down details, so position 0 does
  // not mean a code without details.
  EXPECT_EQ(FindMeasuredObject(FidCode(30, 25, 0, FID_INOUT_IN)).name, u"Inner AFR");
  EXPECT_EQ(FindMeasuredObject(FidCode(11, 12, 0, FID_INOUT_IN, 0, 0, FID_UPDOWN_UP)).name, u"Gear Tip Up");
}

TEST(MeasuredObjectCatalogue, EveryFunctionCodeIsACatalogueCode) {
  // A miss returns the empty entry, whose code is 0, so a nonzero code proves that the row's code
  // was found.
  for (const SFunctionCodeRow& row : FunctionCodeTable.first(208))
    EXPECT_NE(FindMeasuredObject(row.code).code, 0u) << row.name << " " << row.code;
}

TEST(MeasuredObjectCatalogue, Views) {
  const MeasuredObjects* views[] = {&MeasuredObjectsWithFlag1(), &MeasuredObjectsWithFlag2(),
                                    &MeasuredObjectsWithFlag3(), &MeasuredObjectsWithFlag4()};
  // Pinned sizes: a changed flag in the data shows up here even when the order stays right.
  const size_t sizes[] = {402, 340, 314, 227};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(views[v]->size(), sizes[v]) << "view " << v + 1;
    // In catalogue order.
    size_t at = 0;
    // The index only moves forward, so an entry out of catalogue order runs it to the end and
    // fails the check. The bound is tested first, which keeps the element access in range.
    for (const SMeasuredObject& e : *views[v]) {
      while (at < MeasuredObjectCatalogue().size() && MeasuredObjectCatalogue()[at].code != e.code) ++at;
      EXPECT_LT(at, MeasuredObjectCatalogue().size()) << e.code;
    }
  }
  EXPECT_EQ(&MeasuredObjectsWithFlag2(), views[1]);
  const auto holds = [](const MeasuredObjects& view, uint32_t code) {
    for (const SMeasuredObject& e : view)
      if (e.code == code) return true;
    return false;
  };
  // 692483 has flag 1 set but not flags 2 to 4, so it tells the views apart.
  EXPECT_TRUE(holds(MeasuredObjectsWithFlag1(), 692483));
  EXPECT_FALSE(holds(MeasuredObjectsWithFlag2(), 692483));
  EXPECT_FALSE(holds(MeasuredObjectsWithFlag3(), 692483));
  EXPECT_FALSE(holds(MeasuredObjectsWithFlag4(), 692483));
}

TEST(MeasuredObjectCatalogue, SortKeys) {
  constexpr uint32_t kTop = 128256032;
  EXPECT_EQ(MeasuredObjectSortKey(3), kTop - 3 * 1000000);
  // Object 34 has no position 5 in view 2, so its last entry, at position 0, supplies the key
  // 125222032.
  EXPECT_EQ(MeasuredObjectSortKey(FidCode(3, 34, 5)), kTop - 3 * 1000000 - 34 * 1000);
  EXPECT_EQ(MeasuredObjectSortKey(FidCode(3, 99)), kTop - 3 * 1000000);
  // This code has flag 2 off and is absent from view 2; the tire surface entry at position 0
  // answers with 111170032.
  EXPECT_EQ(MeasuredObjectSortKey(84355857), kTop - 17 * 1000000 - 86 * 1000);
  EXPECT_EQ(MeasuredObjectSortKey(FidCode(28, 3, 1)), 0xFFFFFFFFu);
  EXPECT_EQ(MeasuredObjectSortKey(FidCode(16, 0, 21)), kTop - 16 * 1000000 - 21);  // "GPS Speed"
  for (const SMeasuredObject& e : MeasuredObjectsWithFlag2()) {
    const uint32_t key = MeasuredObjectSortKey(e.code);
    // The lower bound is the key of quantity 127, object 255 and position 31: 128256032 -
    // 127000000 - 255000 - 31 = 1001001.
    EXPECT_GE(key, 1001001u);
    EXPECT_LE(key, kTop);
  }
}

// Walks codes down every step of the match. Names such as "LF Battery Figure" or "Gear Tip Up"
// appear for unlisted positions because the position 0 step ignores details and takes the first
// entry in catalogue order. The codes without an entry have a quantity the catalogue lacks: 0, 28,
// 51 or 127.
TEST(MeasuredObjectMatching, GradedCases) {
  const MeasuredObjects& c = MeasuredObjectCatalogue();
  const std::u16string kMinor = u"MINOR WARN: DETAILS NOK", kMajor = u"MAJOR WARN: POS AND/OR DETAILS NOK",
                       kError = u"ERROR: OBJ AND/OR POS AND/OR DETAILS NOK", kNone = u"CRITICAL: NO MATCH";
  struct Case {
    uint32_t code;
    const char16_t* name;  // null: no entry
    std::u16string grade;
  } const cases[] = {
      {84355857, u"LF Tire Surface Temperature", u""},
      {84355857 + (2u << 27), u"LF Tire Surface Temperature", kMinor},
      {11025 + 5 * 32768, u"Tire Surface Temperature", kMajor},
      {101534, u"Inner AFR", kMajor},
      {FidCode(30, 18, 3), u"Inner Lambda", kMajor},
      {FidCode(11, 3, 9), u"LF Battery Figure", kMajor},
      {FidCode(11, 43, 9), u"LF Numeric Status", kMajor},
      {FidCode(11, 18, 9), u"Inner Lambda Diagnosis", kMajor},
      {FidCode(11, 12, 9), u"Gear Tip Up", kMajor},
      {FidCode(17, 18, 9), u"Inner Lambda Temperature", kMajor},
      {FidCode(17, 4, 9), u"LF Brake Temperature", kMajor},
      {12689, u"Temperature", kError},
      {12703, u"Engaged Gear", u""},
      {FidCode(16, 0, 21, 1), u"GPS Speed", kMinor},
      {0, nullptr, kNone},
      {FidCode(0, 5, 3), nullptr, kNone},
      {28, nullptr, kNone},
      {FidCode(28, 4), nullptr, kNone},
      {51, nullptr, kNone},
      {127 + 128, nullptr, kNone},
  };
  for (const Case& k : cases) {
    const SMeasuredObjectMatch m = MatchMeasuredObject(k.code, c);
    const SMeasuredObjectName n = MatchMeasuredObjectName(k.code);
    EXPECT_EQ(m.grade, k.grade) << k.code;
    EXPECT_EQ(n.grade, k.grade) << k.code;
    if (k.name) {
      // ASSERT rather than EXPECT, since the next line dereferences the iterator and the end must
      // not be dereferenced.
      ASSERT_NE(m.entry, c.end()) << k.code;
      EXPECT_EQ(m.entry->name, k.name) << k.code;
      EXPECT_EQ(n.name, k.name) << k.code;
    } else {
      EXPECT_EQ(m.entry, c.end()) << k.code;
      EXPECT_TRUE(n.name.empty()) << k.code;
      EXPECT_EQ(MeasuredObjectFlag5(k.code), 0) << k.code;
    }
  }
  // Another sequence is searched, not the catalogue.
  const MeasuredObjects& view4 = MeasuredObjectsWithFlag4();
  // 692483 is quantity 3, object 34, position 21. View 4 lacks that position, so the object's
  // position 0 entry matches; in the full catalogue the code itself would be found.
  const SMeasuredObjectMatch inView = MatchMeasuredObject(692483, view4);
  ASSERT_NE(inView.entry, view4.end());
  EXPECT_EQ(inView.entry->name, u"Inline Acceleration");
  EXPECT_EQ(inView.grade, kMajor);
}

TEST(MeasuredObjectLookups, Flag5DefaultUnitAndExactLookups) {
  EXPECT_EQ(MeasuredObjectFlag5(692483), 1);
  EXPECT_EQ(MeasuredObjectFlag5(3), 0);
  // Object 99 is not listed under quantity 3, so the flag comes from the generic acceleration
  // entry.
  EXPECT_EQ(MeasuredObjectFlag5(FidCode(3, 99)), 0);

  EXPECT_EQ(MeasuredObjectDefaultUnit(854535), u"deg");
  EXPECT_EQ(MeasuredObjectDefaultUnit(9234), u"sec");
  EXPECT_EQ(MeasuredObjectDefaultUnit(694668), u"m");
  // Code 3 has no fixed unit, so this result comes from its function code row and must agree with
  // the unit catalogue.
  EXPECT_EQ(MeasuredObjectDefaultUnit(3), CatalogueDefaultUnit(3));
  EXPECT_EQ(MeasuredObjectDefaultUnit(3), u"g");
  EXPECT_EQ(MeasuredObjectDefaultUnit(16), u"km/h");
  EXPECT_EQ(MeasuredObjectDefaultUnit(FidCode(17, 86, 14, 0, 2, 2)), u"");  // in the catalogue, no row
  EXPECT_EQ(MeasuredObjectDefaultUnit(FidCode(17, 99)), u"");               // in neither
  EXPECT_EQ(MeasuredObjectDefaultUnit(0), u"");

  const SMeasuredObject& missing = FindMeasuredObject(0);
  // Comparing addresses shows that both misses return the same object, not just equal ones.
  EXPECT_EQ(&FindMeasuredObject(12345678), &missing);
  EXPECT_EQ(missing.code, 0u);
  EXPECT_TRUE(missing.name.empty());
  EXPECT_EQ((std::vector<int>{missing.flag1, missing.flag2, missing.flag3, missing.flag4, missing.flag5}),
            (std::vector<int>{1, 1, 1, 1, 0}));

  EXPECT_EQ(FindMeasuredObjectByName(u"Lateral Acceleration"), 4483u);
  EXPECT_EQ(FindMeasuredObjectByName(u"lateral acceleration"), 0u);
  EXPECT_EQ(FindMeasuredObjectByName(u"Lateral Acceleration "), 0u);
  // No catalogue name is empty, so an empty search text finds nothing.
  EXPECT_EQ(FindMeasuredObjectByName(u""), 0u);
}

TEST(MeasuredObjectNames, QuantityAndObjectNames) {
  EXPECT_EQ(FidQuantityName(3), u"Acceleration");
  EXPECT_EQ(FidQuantityName(20), u"Speed (Velocity)");
  EXPECT_EQ(FidQuantityName(50), u"Energy");
  // Values just outside 1 to 50, and a negative one, must give empty text instead of reading past
  // the names.
  for (const int32_t q : {0, 51, 127, -1}) EXPECT_EQ(FidQuantityName(q), u"") << q;
  EXPECT_EQ(FidObjectName(1), u"Air");
  EXPECT_EQ(FidObjectName(83), u"Shock");
  EXPECT_EQ(FidObjectName(102), u"Event Obj");
  for (const int32_t o : {0, 103, -5}) EXPECT_EQ(FidObjectName(o), u"") << o;
}

}  // namespace
