// Display texts of DRK measures and the registry of the objects that carry them.
#include "parsers/drk/sensors/measure_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"
#include "units_fixture.h"

namespace {

// Stands for the DRK measure object, which carries its texts through the base.
class MeasureObject : public CMeasureDisplayEntry {
 public:
  using CMeasureDisplayEntry::CMeasureDisplayEntry;
};

// The order of the members matters: sensors is built from the address of db and from *units, so
// both must be declared before it, and they are destroyed after it. Each test gets a new fixture.
struct Fixture : testing::Test {
  std::unique_ptr<CUserUnitsOfMeasureMgr> units = MakeUnits();
  CDBSensori db;
  CSensori sensors{&db, *units};
  // Only the addresses of the two owners count, as they tell one file's measures from another's;
  // their values are never read.
  int ownerA = 0;
  int ownerB = 0;
};

// The fields not set here keep the defaults of the struct, and the tests rely on these meaning no
// flag and no stored decimals.
SMeasureDisplaySource Source(int32_t code, std::string_view field = "") {
  SMeasureDisplaySource s;
  s.name = "Oil T";
  s.unitField = field;
  s.sensorCode = code;
  return s;
}

using DrkMeasureDisplay = Fixture;

TEST_F(DrkMeasureDisplay, FormatAndDecimals) {
  MeasureObject m(&ownerA, 0);
  // The length is given because the field holds NULs; built from the literal alone, the string
  // would end after six characters. The digit after the id 0300 asks for 5 decimals.
  const std::string coded("\t03005\0\0\0\0", 10);
  SMeasureDisplaySource flagged = Source(7, coded);
  flagged.wholeNumberFlag = 1;
  m.UpdateFormat(sensors, flagged);
  EXPECT_EQ(m.Format(), u"%.0f");
  EXPECT_EQ(m.Decimals(), 0);
  // The first flag is cleared so that the bit-list flag alone has to bring the format to no
  // decimals, against the 5 of the field.
  flagged.wholeNumberFlag = 0;
  flagged.bitListFlag = 1;
  m.UpdateFormat(sensors, flagged);
  EXPECT_EQ(m.Format(), u"%.0f");

  // Stored decimals come next in rank: 3 wins over the field's 5.
  SMeasureDisplaySource stored = Source(7, coded);
  stored.storedDecimalsValid = 1;
  stored.storedDecimals = 3;
  m.UpdateFormat(sensors, stored);
  EXPECT_EQ(m.Format(), u"%.3f");
  EXPECT_EQ(m.Decimals(), 3);

  m.UpdateFormat(sensors, Source(7, coded));
  EXPECT_EQ(m.Format(), u"%.5f");
  EXPECT_EQ(m.Decimals(), 5);
  // A plain field names no decimals, so the sensor code decides: 3 for 500, 2 for 7.
  m.UpdateFormat(sensors, Source(500, "mm"));
  EXPECT_EQ(m.Decimals(), 3);
  m.UpdateFormat(sensors, Source(7, "mm"));
  EXPECT_EQ(m.Decimals(), 2);
  EXPECT_EQ(m.Format(), u"%.2f");
}

TEST_F(DrkMeasureDisplay, ObjectsOfOneMeasureShareTheirTexts) {
  // Texts are shared by objects with the same owner and the same index. The other two objects each
  // differ from this pair in just one of these, so matching on only one half would show.
  MeasureObject first(&ownerA, 3);
  MeasureObject second(&ownerA, 3);
  MeasureObject otherMeasure(&ownerA, 4);
  MeasureObject otherFile(&ownerB, 3);
  first.UpdateUnitText(sensors, Source(42, "x"));
  first.UpdateFormat(sensors, Source(10, "x"));
  EXPECT_EQ(second.UnitText(), u"\u00B0/sec");
  EXPECT_EQ(second.Format(), u"%.3f");
  EXPECT_EQ(second.Decimals(), 3);
  for (const MeasureObject* untouched : {&otherMeasure, &otherFile}) {
    EXPECT_EQ(untouched->UnitText(), u"");
    EXPECT_EQ(untouched->Format(), u"");
    EXPECT_EQ(untouched->Decimals(), 0);
  }
  // Updating the twin hands the texts back the other way.
  second.UpdateUnitText(sensors, Source(77, "x"));
  EXPECT_EQ(first.UnitText(), u"rpm");
}

// A destroyed object leaves the registry, so later updates never reach it.
TEST_F(DrkMeasureDisplay, DestroyedObjectLeavesTheRegistry) {
  // The registry outlives a single test, so counts are compared with the one at the start and not
  // with fixed numbers.
  const size_t before = CMeasureDisplayEntry::RegisteredCount();
  auto kept = std::make_unique<MeasureObject>(&ownerA, 1);
  // Same owner and index as the kept object, so an update of that one would reach this object if
  // it were still registered.
  auto gone = std::make_unique<MeasureObject>(&ownerA, 1);
  EXPECT_EQ(CMeasureDisplayEntry::RegisteredCount(), before + 2);
  // Taken while the object lives; afterwards the pointer serves only as a key to look up and is
  // not dereferenced.
  const CMeasureDisplayEntry* address = gone.get();
  gone.reset();
  EXPECT_EQ(CMeasureDisplayEntry::RegisteredCount(), before + 1);
  EXPECT_FALSE(CMeasureDisplayEntry::IsRegistered(address));
  EXPECT_TRUE(CMeasureDisplayEntry::IsRegistered(kept.get()));
  kept->UpdateFormat(sensors, Source(7, "x"));  // under ASan: no use of the freed object
  kept->UpdateUnitText(sensors, Source(7, "x"));
  EXPECT_EQ(kept->UnitText(), u"x");
  kept.reset();
  EXPECT_EQ(CMeasureDisplayEntry::RegisteredCount(), before);
}

}  // namespace
