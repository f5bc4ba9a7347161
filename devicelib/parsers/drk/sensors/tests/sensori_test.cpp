// The sensor holder over a real sensor database and a real units manager: sample conversion by
// unit field, unit texts, display formats and decimals.
#include "parsers/drk/sensors/sensori.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "parsers/drk/sensors/sensor_database.h"
#include "unit_fields.h"
#include "units_fixture.h"

namespace {

using Params = std::array<float, 5>;

std::string Tab(const char* key, char decimals, const char* kind = "") {
  return TabUnitField(key, decimals, kind);
}
std::string Vt(int key, int decimals, uint8_t kind) {
  return VtUnitField(key, decimals, kind);
}
std::string Plain(const char* text) {
  return PlainUnitField(text);
}

struct Holder {
  explicit Holder(UnitSystems systems = {}) : units(MakeUnits(systems)), sensors(&db, *units) {}
  std::vector<float> Convert(int16_t code, const std::string& field, std::vector<int16_t> raw,
                             Params p = {}) {
    std::vector<float> out(raw.size(), -1.0f);
    EXPECT_TRUE(
        sensors.ConvertSamples(code, p, field, raw.data(), static_cast<uint32_t>(raw.size()), out.data()));
    return out;
  }
  std::unique_ptr<CUserUnitsOfMeasureMgr> units;
  CDBSensori db;
  CSensori sensors;
};

TEST(DrkConvertSamples, PlainFieldConvertsBySensorCodeAlone) {
  Holder h({.temperatureImperial = true});
  const Params p{100.0f, 0.0f, 2100.0f, 0.0f, 0.0f};
  EXPECT_EQ(h.Convert(7, Plain("mm"), {1100, 2100}, p), (std::vector<float>{0.5f, 1.0f}));
  // A plain field takes no unit factor, not even the user's temperature unit.
  EXPECT_EQ(h.Convert(45,
                      Plain("\xB0"
                            "C"),
                      {2173 + 8}),
            (std::vector<float>{-9.0f}));
}

TEST(DrkConvertSamples, CodedFieldsApplyTheUnitConversion) {
  Holder h;
  const std::vector<int16_t> raw{0, 1000, 2000, -30000};
  // Sensor 52 reads bar (unit 40); key 300 asks for bar, key 304 for psi (x 14.5), in both forms.
  const auto bar = h.Convert(52, Tab("0300", '2'), raw);
  const auto psiTab = h.Convert(52, Tab("0304", '2'), raw);
  const auto psiVt = h.Convert(52, Vt(304, 2, 0), raw);
  for (size_t i = 0; i < raw.size(); ++i) {
    EXPECT_EQ(psiTab[i], bar[i] * 14.5f) << raw[i];
    EXPECT_EQ(psiVt[i], psiTab[i]);
  }
  EXPECT_EQ(bar[3], 0.0f);  // no data
  EXPECT_NEAR(bar[0], -0.35f, 1e-6f);
  // No conversion from sensor 7's millimetres to bar: (1, 0, 0).
  const Params p{100.0f, 0.0f, 2100.0f, 0.0f, 0.0f};
  EXPECT_EQ(h.Convert(7, Tab("0300", '2'), {1100}, p), h.Convert(7, Plain("bar"), {1100}, p));
}

TEST(DrkConvertSamples, TemperatureAndSpeedFollowTheUserUnits) {
  const std::vector<int16_t> raw{2500, 0};
  {
    Holder celsius;
    Holder fahrenheit({.temperatureImperial = true});
    // Sensor 45: 0.12 r - 273.15 in degrees Celsius.
    const float c = -273.15f + 0.12f * 2500.0f;
    EXPECT_EQ(celsius.Convert(45, Tab("0100", '1'), raw)[0], c);
    EXPECT_EQ(fahrenheit.Convert(45, Tab("0100", '1'), raw)[0], c * 1.8f + 32.0f);
  }
  {
    Holder kmh;
    Holder mph({.speedImperial = true});
    Holder mixed({.speedImperial = true, .distanceImperial = false});
    Holder kmWithMiles({.speedImperial = false, .distanceImperial = true});
    // Sensor 1 gives km/h (raw / 10); a mph profile divides by 1.609344, following the speed system.
    EXPECT_EQ(kmh.Convert(1, Tab("0201", '1'), {1000})[0], 100.0f);
    EXPECT_EQ(mph.Convert(1, Tab("0203", '1'), {1000})[0], 100.0f * (1.0f / 1.609344f));
    EXPECT_EQ(mixed.Convert(1, Tab("0203", '1'), {1000})[0], 100.0f * (1.0f / 1.609344f));
    EXPECT_EQ(kmWithMiles.Convert(1, Tab("0201", '1'), {1000})[0], 100.0f);
    EXPECT_EQ(KmhPerSpeedUnit(*mph.units), 1.609344f);
    EXPECT_EQ(KmhPerSpeedUnit(*kmWithMiles.units), 1.0f);
  }
}

TEST(DrkConvertSamples, OverrideLastsForLaterMeasuresOfTheParse) {
  Holder h({.temperatureImperial = true});
  const Params p{0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
  // Sensor 70 (r x P0) is a number; a field with kind 20 turns it into a temperature.
  EXPECT_EQ(h.Convert(70, Tab("0100", '1'), {10}, p)[0], 5.0f);  // 90 -> 20 has no conversion
  EXPECT_EQ(h.Convert(70, Tab("0100", '1', "020"), {10}, p)[0], 5.0f * 1.8f + 32.0f);
  EXPECT_EQ(h.db.FindSensorType(70)->unit, 20);
  EXPECT_EQ(h.Convert(70, Vt(100, 1, 0), {10}, p)[0], 5.0f * 1.8f + 32.0f);  // no kind: still 20
  // A code without an entry changes the default entry.
  h.Convert(2, Vt(100, 1, 30), {10}, p);
  EXPECT_EQ(h.db.DefaultSensorType().unit, 30);
  // A new parse starts from the tables again.
  Holder next({.temperatureImperial = true});
  EXPECT_EQ(next.Convert(70, Tab("0100", '1'), {10}, p)[0], 5.0f);
}

// Mode 1 of the conversion table is honoured only for a pace: linear rows marked with it still
// multiply and add.
TEST(DrkConvertSamples, ReciprocalOnlyForPace) {
  Holder h;
  // Sensor 140 reads mbar (1.25 r + 760); 41 -> 43 (psi) is x 0.01 with mode 1.
  const float p = 760.0f + 1.25f * 40.0f;
  EXPECT_EQ(h.Convert(140, Tab("0304", '2'), {40})[0], p * 0.01f);
  // Sensor 3000 (p = r) made a speed in m/s (kind 31): min/km is the reciprocal, km/h is not.
  EXPECT_EQ(h.Convert(3000, Tab("0207", '2', "031"), {5})[0], 1.0f / (5.0f * 0.06f));
  EXPECT_EQ(h.Convert(3000, Tab("0207", '2'), {0})[0], 0.0f);  // 1 / 0 gives 0
  EXPECT_EQ(h.Convert(3000, Tab("0200", '1'), {5})[0], 5.0f * 3.6f);
}

// Kind-1 sensors whose calibration is not known convert by their own formula and unit, never
// as an all-zero polynomial.
TEST(DrkConvertSamples, PolynomialRowsWithoutCoefficients) {
  Holder celsius;
  Holder fahrenheit({.temperatureImperial = true});
  const std::vector<int16_t> raw{500, 1500, 3000};
  const auto plain = celsius.Convert(55, Plain("C"), raw);
  const auto coded = celsius.Convert(55, Tab("0100", '1'), raw);
  const auto imperial = fahrenheit.Convert(55, Tab("0100", '1'), raw);
  for (size_t i = 0; i < raw.size(); ++i) {
    EXPECT_NE(plain[i], 0.0f);
    EXPECT_EQ(coded[i], plain[i]);
    EXPECT_EQ(imperial[i], plain[i] * 1.8f + 32.0f);
  }
}

TEST(DrkConvertSamples, WithoutDatabaseAllZero) {
  auto units = MakeUnits();
  CSensori none(nullptr, *units);
  std::vector<float> out(3, 7.0f);
  const int16_t raw[] = {1, 2, 3};
  const Params p{};
  EXPECT_FALSE(none.ConvertSamples(70, p, Plain("x"), raw, 3, out.data()));
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  CDBSensori empty;
  empty.Clear();
  CSensori cleared(&empty, *units);
  EXPECT_FALSE(cleared.ConvertSamples(70, p, Plain("x"), raw, 3, out.data()));
}

TEST(DrkParseCodedUnit, Forms) {
  struct Case {
    std::string field;
    bool ok;
    int32_t id, decimals, kind;
  } cases[] = {
      {std::string("\t12345\0", 7), true, 1234, 5, -1},
      {Tab("0201", '1', "030"), true, 201, 1, 30},
      {Tab("0201", '1', " 7"), true, 201, 1, 7},
      {Tab("0201", '3'), true, 201, 3, -1},
      {Tab("abcd", '1'), false, -1, 1, -1},
      {Tab("0201", 'x'), false, 201, 1, -1},
      {std::string("\t"), false, -1, 1, -1},
      {Vt(304, 2, 30), true, 304, 2, 30},
      {Vt(4095, 15, 255), true, 4095, 15, 255},
      {std::string("\x0b\x30\x21", 3), true, 0x130, 2, 0},  // short field: the kind byte reads as 0
      {Plain("bar"), false, -1, 1, -1},
      {std::string(), false, -1, 1, -1},
  };
  for (const Case& c : cases) {
    SCodedUnit u;
    EXPECT_EQ(ParseCodedUnit(c.field, u), c.ok) << testing::PrintToString(c.field);
    EXPECT_EQ(u.unitId, c.id) << testing::PrintToString(c.field);
    EXPECT_EQ(u.decimals, c.decimals) << testing::PrintToString(c.field);
    EXPECT_EQ(u.kind, c.kind) << testing::PrintToString(c.field);
  }
}

TEST(DrkUnitText, BySensorAndField) {
  struct Case {
    int32_t code;
    std::string field;
    std::u16string metric, imperial;
  } cases[] = {
      {77, Plain("RPM"), u"rpm", u"rpm"},
      {0, Plain(""), u"rpm", u"rpm"},
      {5, Plain("bar"), u"bar", u"bar"},
      {52, Plain("mV"), u"bar", u"psi"},
      {97, Plain(""), u"bar", u"psi"},
      {42, Plain("x"), u"\u00B0/sec", u"\u00B0/sec"},
      {10, Plain("m/s2"), u"g", u"g"},
      {99, Plain("gear"), u"#", u"#"},
      {76, Plain("mV"), u"V", u"V"},
      {7, Tab("0300", '2'), u"bar", u"bar"},          // the field's key
      {7, Tab("0040", '2'), u"", u""},                // a key whose unit has no name
      {7, Tab("0011", '2'), u"", u""},                // a key not in the table
      {45, Tab("0300", '1'), u"C", u"F"},             // temperature sensors show the user's unit
      {1, Vt(300, 1, 0), u"km/h", u"mph"},            // and speed sensors too
      {2, Tab("0300", '2'), u"\t03002", u"\t03002"},  // no entry: the field's own bytes
      {3,
       Plain("\xC2\xB0"
             "C"),
       u"\u00B0C", u"\u00B0C"},  // UTF-8
      {3,
       Plain("\xB0"
             "F"),
       u"\u00B0F", u"\u00B0F"},                                        // else Windows-1252
      {3, std::string("abcdefghijkl"), u"abcdefghij", u"abcdefghij"},  // no NUL: ten bytes
      {3, Plain("\x80"), u"\u20AC", u"\u20AC"},
  };
  // One after the other: the managers share the process's unit profile.
  {
    Holder metric;
    for (const Case& c : cases)
      EXPECT_EQ(metric.sensors.GetUnitText(u"name", c.field, c.code), c.metric) << c.code << " " << c.field;
  }
  Holder imperial({.speedImperial = true, .temperatureImperial = true, .pressureImperial = true});
  for (const Case& c : cases)
    EXPECT_EQ(imperial.sensors.GetUnitText(u"name", c.field, c.code), c.imperial) << c.code << " " << c.field;
}

TEST(DrkDisplayFormat, FormatsAndDecimals) {
  Holder bar;
  Holder psi({.pressureImperial = true});
  struct Case {
    int32_t code;
    std::string field;
    std::u16string barFormat, psiFormat;
    int32_t decimals;
  } cases[] = {
      {7, std::string("\t12345\0", 7), u"%.5f", u"%.5f", 5},
      {7, Vt(300, 3, 0), u"%.3f", u"%.3f", 3},
      {0, Plain("rpm"), u"%.0f", u"%.0f", 0},
      {99, Plain(""), u"%.0f", u"%.0f", 0},
      {1, Plain(""), u"%.1f", u"%.1f", 1},
      {-1, Plain(""), u"%.1f", u"%.1f", 1},
      {10, Plain(""), u"%.3f", u"%.3f", 3},
      {500, Plain(""), u"%.3f", u"%.3f", 3},
      {52, Plain(""), u"%.1f", u"%.0f", 1},
      {89, Plain(""), u"%.1f", u"%.0f", 1},
      {87, Plain(""), u"%.3f", u"%.2f", 3},
      {94, Plain(""), u"%.3f", u"%.2f", 3},
      {97, Plain(""), u"%.3f", u"%.2f", 3},
      {7, Plain("mm"), u"%.2f", u"%.2f", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bar.sensors.MeasureDisplayFormat(c.field, c.code), c.barFormat) << c.code;
    EXPECT_EQ(psi.sensors.MeasureDisplayFormat(c.field, c.code), c.psiFormat) << c.code;
    EXPECT_EQ(bar.sensors.MeasureDecimals(c.field, c.code), c.decimals) << c.code;
    EXPECT_EQ(psi.sensors.MeasureDecimals(c.field, c.code), c.decimals) << c.code;
  }
}

}  // namespace
