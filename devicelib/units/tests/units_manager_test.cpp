// The units manager over a real unit profile in a temporary folder tree.
#include "units/units_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "profile_files.h"
#include "units/unit_catalogue.h"
#include "units/unit_conversion.h"

namespace {

// Checks the units manager on top of the process-wide profile, from which it takes the user's
// units and to which it writes changes back. Manager resets that shared profile, stores the wanted
// entries and only then builds the manager, so each call starts from known units. UserUnit reads
// through the manager and Stored reads the profile directly, which lets a test see whether a
// change reached both. Because the profile is shared, building a second manager also changes the
// data under the first.
CUnitProfile& Profile() {
  return CUnitProfile::Instance();
}

// A manager over a fresh profile, with the given "Default" entries stored first.
std::unique_ptr<CUserUnitsOfMeasureMgr> Manager(
    std::initializer_list<std::pair<uint32_t, const char*>> units = {}) {
  // The order matters: Reload must find the folders empty to drop what an earlier test left in
  // memory, and the entries must be stored before the constructor runs.
  ClearProfileFolders();
  Profile().Reload();
  for (const auto& [code, unit] : units) Profile().SetDefaultUnit(code, unit, 1);
  return std::make_unique<CUserUnitsOfMeasureMgr>();
}

std::u16string UserUnit(CUserUnitsOfMeasureMgr& m, uint32_t code) {
  std::u16string unit;
  return m.GetUserUnit(unit, code, u"");
}

std::string Stored(uint32_t code) {
  std::string unit;
  // The return value is ignored on purpose, so a text that came from a fallback counts like a
  // stored one.
  Profile().FindDefaultUnitText(code, unit);
  return unit;
}

TEST(UnitsManager, FreshProfile) {
  auto m = Manager();
  EXPECT_EQ(UserUnit(*m, 16), u"km/h");
  EXPECT_EQ(UserUnit(*m, 8), u"m");
  EXPECT_EQ(m->GetUserDecimals(16, u"km/h"), 0);
  EXPECT_EQ(m->GetUserDecimals(8, u"m"), 2);
  // 0xC9E is 30 + 25 * 128, quantity 30 with object 25.
  EXPECT_EQ(UserUnit(*m, 0xC9E), u"A/F");  // normalised through the alias
  EXPECT_EQ(UserUnit(*m, 28), u"");
  std::u16string unit = u"x";
  // Quantity 28 has no unit, so the result is empty; neither the old content of the variable nor
  // the "V" passed in shows through.
  EXPECT_EQ(m->GetUserUnit(unit, 28, u"V"), u"");
  EXPECT_EQ(m->GetSpeedUnitText(), "km/h");
  EXPECT_EQ(m->GetPressureUnitText(), "bar");
  EXPECT_EQ(m->GetDistanceUnitText(), u"m");
  EXPECT_EQ(m->GetBracketedDistanceUnit(), u"[m]");
  EXPECT_EQ(m->GetDistanceFormat(), u"%.2f");
  // The total odometer has no entry: imperial with no decimals.
  std::u16string text;
  // 16093.44 metres divided by 1609.344 metres per mile is 10.
  m->FormatOdometer(16093.44, text);
  EXPECT_EQ(text, u"10");
}

struct SystemCase {
  const char* name;
  std::initializer_list<std::pair<uint32_t, const char*>> units;
  bool distanceMetric, speedMetric;
  // The distance factor is metres per user unit, while the speed factor goes the other way, user
  // units per m/s. Short lengths are counted in mm and long distances in km, so 25.4 and 1.609344
  // apply when the distance system is imperial.
  float distance, shortLength, longDistance, speed, speedRatio;
  int32_t speedKey;
  const char16_t* distanceText;
  const char16_t* speedText;
};

TEST(UnitsManager, DistanceAndSpeedSystems) {
  // Distance and speed switch independently, hence the two mixed rows. The distance text names the
  // long unit of the system, not the unit chosen: "ft" has the factor 0.3048 but the text "mi".
  const SystemCase cases[] = {
      {"fresh", {}, true, true, 1, 1, 1, 3.6f, 3.6f, 201, u"km", u"km/h"},
      {"km", {{8, "km"}}, true, true, 1000, 1, 1, 3.6f, 3.6f, 201, u"km", u"km/h"},
      {"mi mph",
       {{8, "mi"}, {16, "mph"}},
       false,
       false,
       1609.344f,
       25.4f,
       1.609344f,
       2.2369363f,
       0.6818182f,
       203,
       u"mi",
       u"mph"},
      {"ft km/h", {{8, "ft"}}, false, true, 0.3048f, 25.4f, 1.609344f, 3.6f, 3.6f, 201, u"mi", u"km/h"},
      {"m mph", {{16, "mph"}}, true, false, 1, 1, 1, 2.2369363f, 0.6818182f, 203, u"km", u"mph"},
  };
  for (const SystemCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Manager(c.units);
    std::u16string text;
    EXPECT_EQ(m->GetDistanceUnitSystem(&text), c.distanceMetric);
    EXPECT_EQ(text, c.distanceText);
    EXPECT_EQ(m->GetSpeedUnitSystem(&text), c.speedMetric);
    EXPECT_EQ(text, c.speedText);
    EXPECT_EQ(*m->GetDistanceFactor(), c.distance);
    // Compared exactly, so the inverse has to be computed in single precision from the factor
    // itself.
    EXPECT_EQ(*m->GetInverseDistanceFactor(), 1.0f / c.distance);
    EXPECT_EQ(*m->GetShortLengthFactor(), c.shortLength);
    EXPECT_EQ(*m->GetLongDistanceFactor(), c.longDistance);
    EXPECT_EQ(*m->GetSpeedFactor(), c.speed);
    EXPECT_EQ(*m->GetInverseSpeedFactor(), 1.0f / c.speed);
    EXPECT_EQ(*m->GetSpeedRatio(), c.speedRatio);
    EXPECT_EQ(m->GetSpeedUnitKey(), c.speedKey);
    EXPECT_EQ(*m->GetSpeedSystemFlag(), c.speedMetric ? 0 : 1);
    // The single-precision inverse is widened before the multiplication. Dividing 1000 by the
    // factor in double precision would differ in the last digits and fail.
    EXPECT_EQ(m->ToUserDistance(1000), 1000 * static_cast<double>(1.0f / c.distance));
    // Length entries follow the distance system; speed entries follow the speed system.
    EXPECT_EQ(Stored(6540), c.distanceMetric ? "mm" : "ft");  // a metric "mm" stays
    EXPECT_EQ(Stored(263), c.distanceMetric ? "m" : "ft");
    EXPECT_EQ(Stored(10636), c.distanceMetric ? "mm" : "in");
    EXPECT_EQ(Stored(10764), c.distanceMetric ? "mm" : "in");
    EXPECT_EQ(Stored(12), c.distanceMetric ? "mm" : "in");
    // Only code 16 was given a speed unit in the cases, so an "mph" here was written by the
    // manager.
    EXPECT_EQ(Stored(20), c.speedMetric ? "km/h" : "mph");
    EXPECT_EQ(*m->GetInverseSpeedFactor(), c.speedMetric ? 0.2777778f : 1.0f / 2.2369363f);
  }
}

TEST(UnitsManager, TemperatureAndPressureSystems) {
  struct Case {
    uint32_t code;
    const char16_t* unit;
    float scale, offset;
    int32_t temperatureKey;
    float pressure;
    const char16_t* fine;
    const char16_t* coarse;
  } const cases[] = {
      {17, u"F", 1.8f, 32, 102, 1, u"%.3f", u"%.1f"},
      {17, u"C", 1, 0, 100, 1, u"%.3f", u"%.1f"},
      {14, u"psi", 1, 0, 100, 14.5039f, u"%.2f", u"%.0f"},
      {14, u"bar", 1, 0, 100, 1, u"%.3f", u"%.1f"},
  };
  for (const Case& c : cases) {
    auto m = Manager();
    // Fetched before the unit changes. Callers may hold on to such a pointer, so a switch has to
    // update the value in place and not move it.
    const float* pressure = m->GetPressureFactor();
    m->SetUserUnit(c.code, c.unit);
    // The scale and offset lead from Celsius to the user's unit: 100 * 1.8 + 32 = 212.
    EXPECT_EQ(*m->GetTemperatureScale(), c.scale);
    EXPECT_EQ(*m->GetTemperatureOffset(), c.offset);
    EXPECT_EQ(m->GetTemperatureUnitKey(), c.temperatureKey);
    EXPECT_EQ(*pressure, c.pressure);  // read through the same address
    EXPECT_EQ(m->GetPressureFormat(), c.fine);
    EXPECT_EQ(m->GetCoarsePressureFormat(), c.coarse);
    EXPECT_EQ(UserUnit(*m, c.code), c.unit);
  }
  auto m = Manager({{14, "psi"}});
  EXPECT_EQ(m->GetPressureUnitText(), "psi");
  // The flag means imperial: false selects "bar" and true, for temperature below, selects "F".
  // Both setters also write the choice to the profile.
  m->SetPressureUnitSystem(false);
  EXPECT_EQ(Stored(14), "bar");
  EXPECT_EQ(m->GetPressureUnitText(), "bar");
  m->SetTemperatureUnitSystem(true);
  EXPECT_EQ(Stored(17), "F");
}

TEST(UnitsManager, OnlyTheGenericCodesSwitchSystems) {
  auto m = Manager();
  m->SetUserUnit(20, u"mph");
  EXPECT_EQ(UserUnit(*m, 20), u"mph");
  // Code 20 is a speed too, but changing it affects that entry alone and the factor stays at km/h.
  EXPECT_EQ(*m->GetSpeedFactor(), 3.6f);
  // The quantity is 16 and the object 0, but the whole code is compared, so position 21 is enough
  // to keep the system as it is.
  m->SetUserUnit(16 + 21 * 32768, u"mph");  // a code with position bits
  EXPECT_EQ(*m->GetSpeedFactor(), 3.6f);
  m->SetUserUnit(16, u"mph");
  EXPECT_EQ(*m->GetSpeedFactor(), 2.2369363f);
  EXPECT_EQ(m->GetSpeedUnitText(), "mph");
  m->SetUserUnit(8, u"km");
  EXPECT_EQ(*m->GetDistanceFactor(), 1000.0f);
  EXPECT_EQ(m->GetDistanceUnitText(), u"km");
}

TEST(UnitsManager, UnitClassification) {
  // Matching is by exact symbol and case: "mph" counts but "MPH" does not, and spelled-out names
  // such as "Fahrenheit" belong to neither list.
  for (const char16_t* u : {u"ft/s2", u"inHg", u"mi/kWh", u"psi", u"min", u"F", u"mph", u"in"})
    EXPECT_TRUE(CUserUnitsOfMeasureMgr::IsImperialUnit(u));
  for (const char16_t* u : {u"MPH", u"Fahrenheit", u"km/h", u"m", u""})
    EXPECT_FALSE(CUserUnitsOfMeasureMgr::IsImperialUnit(u));
  for (const char16_t* u : {u"km/kWh", u"km", u"m", u"m/min", u"mm", u"C", u"cm/s"})
    EXPECT_TRUE(CUserUnitsOfMeasureMgr::IsMetricUnit(u));
  for (const char16_t* u : {u"m2", u"mph", u"Celsius", u"ms"})
    EXPECT_FALSE(CUserUnitsOfMeasureMgr::IsMetricUnit(u));
  auto m = Manager();
  // True asks for metric units and false for imperial ones. The result order is part of the check.
  EXPECT_EQ(m->FilterUnitsBySystem(16, true), (std::vector<std::u16string>{u"km/h", u"m/s"}));
  EXPECT_EQ(m->FilterUnitsBySystem(16, false), (std::vector<std::u16string>{u"mph", u"ft/s"}));
  EXPECT_EQ(m->FilterUnitsBySystem(17, false), (std::vector<std::u16string>{u"F"}));
}

TEST(UnitsManager, DecimalsAreKeptWithinTheUnit) {
  auto m = Manager();
  Profile().SetDefaultUnit(14, "bar", 5);
  // For "kPa" the range is 0 to 2 with 1 as default. Reading the stored 5 gives the default 1,
  // while storing the unit through the manager clamps it to 2.
  EXPECT_EQ(m->GetUserDecimals(14, u"kPa"), 1);  // out of range: the unit's default
  m->SetUserUnit(14, u"kPa");
  std::string unit;
  int32_t decimals = 0;
  Profile().FindDefaultUnit(14, unit, decimals);
  EXPECT_EQ(decimals, 2);  // clamped to the nearest bound when stored
  // This setter writes the number as given, so the range is enforced again when it is read: 9 is
  // stored, 1 is returned.
  m->SetUserDecimals(14, 9);
  Profile().FindDefaultUnit(14, unit, decimals);
  EXPECT_EQ(unit, "kPa");
  EXPECT_EQ(decimals, 9);  // not clamped
  EXPECT_EQ(m->GetUserDecimals(14, u"kPa"), 1);
  EXPECT_EQ(m->GetMaxDecimals(14, u"kPa"), 2);
  EXPECT_EQ(m->GetMinDecimals(14, u"kPa"), 0);
}

TEST(UnitsManager, ConvertValueRoundsCorrectly) {
  auto m = Manager();
  struct Case {
    uint32_t code;
    const char16_t* from;
    const char16_t* to;
    double value;
    bool whole;
    double expected;
  } const cases[] = {
      {17, u"C", u"C", 21.123456, false, 21.123456},  // equal units: unchanged
      {17, u"C", u"K", 21.123456, false, 21.123456},  // not a unit of the code
      {28, u"a", u"b", 3.14159, false, 3.14159},      // no row
      {17, u"C", u"F", 100, false, 212},              // 211.99999523 in single precision
      {8, u"km", u"m", 0.00025, false, 0.25},         // a quarter stays a quarter
      {8, u"km", u"m", 0.00314159, false, 3.1416},
      {8, u"m", u"ft", -1.143, false, -3.75},  // a negative result keeps its fraction
      {8, u"km", u"m", 0.0125, true, 13},      // whole numbers above 10
      {8, u"km", u"m", -0.0125, true, -13},
      {8, u"km", u"m", 0.0045, true, 4.5},
  };
  for (const Case& c : cases) {
    double value = c.value;
    // The rounding hides single-precision noise without losing digits that matter: 3.14159 m
    // becomes 3.1416. With the whole flag, 12.5 goes away from zero to 13 or -13, while 4.5 is
    // below 10 and keeps its fraction.
    EXPECT_NEAR(m->ConvertValue(c.code, c.from, c.to, value, c.whole), c.expected, 1e-9) << c.value;
    // The argument is an input only; the caller's variable must come back unchanged.
    EXPECT_EQ(value, c.value);
  }
  double ten = 10;
  // An empty source unit stands for the user's own distance unit, metres in a fresh profile. The
  // null limit switches off the guess made in the next call.
  EXPECT_NEAR(m->ConvertFromUserUnit(u"", u"m", ten, nullptr), 10, 1e-9);
  double big = 1500;
  const double limit = 2000;
  // 1500 lies below the limit of 2000, so it is multiplied by 1000.
  EXPECT_NEAR(m->ConvertFromUserUnit(u"", u"m", big, &limit), 1500000, 1e-6);  // taken as km
  double speed = 36;
  EXPECT_NEAR(m->ConvertFromUserUnit(u"km/h", u"m/s", speed, nullptr), 10, 1e-3);
  double same = 5;
  EXPECT_EQ(m->ConvertFromUserUnit(u"m/s", u"m/s", same, nullptr), 5);
  // This resets the shared profile while the first manager still exists, so only the new one is
  // used from here on.
  auto imperial = Manager({{8, "ft"}});
  EXPECT_NEAR(imperial->ConvertFromUserUnit(u"", u"m", ten, nullptr), 3.048, 1e-4);
}

TEST(UnitsManager, BaseUnitsDescriptorsAndLabels) {
  auto m = Manager();
  // No rounding takes place here: 180 divided by the single-precision 1.8 is 100.0000026, where
  // ConvertValue would have rounded.
  EXPECT_NEAR(m->ToBaseUnit(17, u"F", 212), 100.0000026, 1e-7);
  EXPECT_EQ(m->FromBaseUnit(17, u"F", 100), 100 * static_cast<double>(1.8f) + 32);
  EXPECT_EQ(m->ToBaseUnit(28, u"x", 7.5), 7.5);
  EXPECT_EQ(m->FromBaseUnit(28, u"x", 7.5), 7.5);
  // An unknown unit yields the address of a shared empty descriptor instead of null, so callers
  // can read its members without a check.
  EXPECT_EQ(m->GetUnitDescriptor(28, u"x"), &EmptyUnitDescriptor);
  // For object 4 the selectable units are "bar" and "psi". "kPa" is not among them, so the
  // descriptor of "bar" is returned.
  EXPECT_STREQ(m->GetUnitDescriptor(14 + 4 * 128, u"kPa")->Symbol, "bar");
  std::u16string label;
  EXPECT_EQ(m->GetUserUnitLabel(label, 17, u""), u"\u00B0C");
  EXPECT_EQ(m->GetUserUnitLabel(label, 16, u""), u"km/h");
  EXPECT_EQ(CUserUnitsOfMeasureMgr::WithDegreeSign(u"K"), u"K");
  EXPECT_EQ(CUserUnitsOfMeasureMgr::DecimalPlacesText(0), u"no decimal place");
  EXPECT_EQ(CUserUnitsOfMeasureMgr::DecimalPlacesText(1), u"1 decimal place");
  EXPECT_EQ(CUserUnitsOfMeasureMgr::DecimalPlacesText(3), u"3 decimal places");
  std::map<std::u16string, std::u16string> map;
  m->GetSelectableUnitMap(22, map);
  EXPECT_EQ(map.size(), 3u);
}

TEST(UnitsManager, DistanceTexts) {
  // Tiny values must print as plain zero: -0.0000009 with one decimal gives "0.0", where printf
  // formatting alone would leave a minus sign.
  struct Case {
    int32_t decimals;
    double value;
    const char16_t* text;
  } const cases[] = {
      {3, 0.0000004, u"0.000"}, {0, 0.0000004, u"0"}, {2, 1234.5678, u"1234.57"}, {1, -0.0000009, u"0.0"}};
  for (const Case& c : cases) {
    auto m = Manager();
    m->SetUserDecimals(8, c.decimals);
    std::u16string text;
    m->FormatDistance(text, c.value);
    EXPECT_EQ(text, c.text);
  }
}

TEST(UnitsManager, ChannelUnitsEntriesAndCalibration) {
  auto m = Manager();
  const uint32_t brake = 14 + 4 * 128;
  m->SetChannelUnit(brake, u"Brake \"F\"", u"psi", 1);
  SUnitAndDecimals unit;
  m->GetChannelUnit(unit, brake, u"Brake \"F\"");
  EXPECT_EQ(unit.unit, u"psi");
  EXPECT_EQ(unit.decimals, 1);
  // No entry exists for this channel, so the unit and decimals come from the default of the same
  // code.
  m->GetChannelUnit(unit, brake, u"Brake R");
  EXPECT_EQ(unit.unit, u"bar");
  EXPECT_EQ(unit.decimals, 1);

  std::vector<SUserUnitEntry> entries;
  m->GetUserUnitEntries(entries);
  // The 35 defaults and the one channel stored above.
  ASSERT_EQ(entries.size(), 36u);
  for (size_t i = 1; i < entries.size(); ++i) {
    const uint32_t a = entries[i - 1].code, b = entries[i].code;
    // Entries are sorted by quantity first and object second. Comparing whole codes would be
    // wrong, because the object sits in the higher bits.
    EXPECT_LE(std::make_pair(a & 0x7F, (a >> 7) & 0xFF), std::make_pair(b & 0x7F, (b >> 7) & 0xFF));
  }
  EXPECT_EQ(entries[0].code, 3u);
  const auto named =
      std::find_if(entries.begin(), entries.end(), [](auto& e) { return !e.channelName.empty(); });
  ASSERT_NE(named, entries.end());
  EXPECT_EQ(named->unit, u"psi");
  EXPECT_EQ(named->units, (std::vector<std::u16string>{u"bar", u"psi"}));
  // The allowed decimals depend on the entry's unit, not on the code alone: "psi" permits 0, while
  // "bar" in the default entry permits 0 and 1.
  EXPECT_EQ(named->allowedDecimals, (std::vector<int32_t>{0}));
  EXPECT_EQ(std::prev(named)->channelName, u"");  // the "Default" entry of the same code first
  EXPECT_EQ(std::prev(named)->allowedDecimals, (std::vector<int32_t>{0, 1}));

  EXPECT_EQ(m->GetAutoCalibration(brake, u"Brake", u"bar"), 0.0f);
  m->SetAutoCalibration(brake, u"Brake", u"bar", 2.5f);
  // The unit passed when reading does not convert anything. Conversion happens on storing, from
  // the given unit to the user's, so 14.5 psi below is kept and returned as about 1 bar.
  EXPECT_EQ(m->GetAutoCalibration(brake, u"Brake", u"psi"), 2.5f);  // stored in the user's unit
  m->SetAutoCalibration(brake, u"Brake", u"psi", 14.5f);
  EXPECT_EQ(m->GetAutoCalibration(brake, u"Brake", u"bar"),
            static_cast<float>(ConvertByQuantity(14.5, brake, u"psi", u"bar")));
}

TEST(UnitsManager, WriteBackStoresTheManagersView) {
  auto m = Manager();
  // Stored directly in the profile, which accepts both values as they are; it is the write-back
  // that normalises the alias and clamps 9 to 2.
  Profile().SetDefaultUnit(0xC9E, "AFR", 9);  // an alias and decimals out of range
  Profile().WriteBackUserUnits();
  std::string unit;
  int32_t decimals = 0;
  EXPECT_TRUE(Profile().FindDefaultUnit(0xC9E, unit, decimals));
  EXPECT_EQ(unit, "A/F");
  EXPECT_EQ(decimals, 2);
  EXPECT_NE(ReadFile(ProfileFile()).find("Unit=\"A/F\""), std::string::npos);
}

}  // namespace
