// Conversions by quantity cross-checked with GNU units, and the dispatch by code.
#include "units/unit_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "units/unit_factor_maps.h"
#include "units_tool.h"

namespace {

// One conversion to check against the tool. The two GNU expressions must describe the same units
// as from and to, as nothing else ties them together.
struct Case {
  uint32_t code;
  const char16_t* from;
  const char16_t* to;
  const char* gnuFrom;  // GNU units expression of one `from` (%g is the value)
  const char* gnuTo;
};

// Each UTF-16 unit is cut to one char, which is right for the ASCII unit texts here; it serves the
// failure messages.
std::string Narrow(const char16_t* wide) {
  return std::string(wide, wide + std::char_traits<char16_t>::length(wide));
}

// A few of the stored factors are rounded (mmHg to 6 figures, rpm to 9): within this relative
// distance of the tool's exact values.
constexpr double kRelativeTolerance = 5e-6;

// A code holds the quantity in its low seven bits and the object above them, so 2567 is 7 + 20 *
// 128. Temperatures use the tool's function form, tempC(%g), because their scales differ by an
// offset as well as a factor; a plain product would leave the offset out.
const Case kCases[] = {
    {8, u"km", u"m", "%g km", "m"},
    {8, u"mi", u"m", "%g mile", "m"},
    {8, u"ft", u"m", "%g ft", "m"},
    {8, u"m", u"in", "%g m", "inch"},
    {12, u"mm", u"in", "%g mm", "inch"},
    {12, u"cm", u"ft", "%g cm", "ft"},
    {16, u"km/h", u"mph", "%g km/hr", "mile/hr"},
    {16, u"m/s", u"km/h", "%g m/s", "km/hr"},
    {20, u"ft/s", u"m/min", "%g ft/s", "m/min"},
    {20, u"in/s", u"mm/s", "%g inch/s", "mm/s"},
    {16, u"cm/s", u"m/s", "%g cm/s", "m/s"},
    {3, u"g", u"m/s2", "%g gravity", "m/s^2"},
    {3, u"ft/s2", u"g", "%g ft/s^2", "gravity"},
    {18, u"min", u"ms", "%g min", "ms"},
    {18, u"h", u"s", "%g hr", "s"},
    {18, u"cs", u"us", "%g centisecond", "microsecond"},
    {5, u"deg/s", u"rad/s", "%g degree/s", "radian/s"},
    {5, u"rpm", u"deg/s", "%g rev/min", "degree/s"},
    {14, u"bar", u"psi", "%g bar", "psi"},
    {14, u"kPa", u"mbar", "%g kPa", "millibar"},
    {14, u"inHg", u"Pa", "%g inHg", "Pa"},
    {14, u"Hg", u"bar", "%g inHg", "bar"},
    {14, u"mmHg", u"kPa", "%g mmHg", "kPa"},
    {9, u"kHz", u"Hz", "%g kHz", "Hz"},
    {9, u"bpm", u"Hz", "%g 1/min", "Hz"},
    {4, u"deg", u"rad", "%g degree", "radian"},
    {4, u"arcmin", u"arcsec", "%g arcmin", "arcsec"},
    {4, u"rad", u"arcmin", "%g radian", "arcmin"},
    {2567, u"deg", u"rad", "%g degree", "radian"},     // latitude converts as an angle
    {2695, u"arcsec", u"deg", "%g arcsec", "degree"},  // longitude too
    {263, u"ft", u"m", "%g ft", "m"},                  // altitude as a length
    {21, u"mV", u"V", "%g mV", "V"},
    {13, u"HP", u"kW", "%g hp", "kW"},
    {13, u"CV", u"W", "%g metrichorsepower", "W"},
    {50, u"kWh", u"J", "%g kWh", "J"},
    {50, u"Wh", u"kWh", "%g Wh", "kWh"},
    {22, u"gal", u"l", "%g usgallon", "liter"},
    {22, u"UKgal", u"USgal", "%g brgallon", "usgallon"},
    {24, u"l/h", u"l/s", "%g liter/hr", "liter/s"},
    {24, u"UKgal/h", u"ml/s", "%g brgallon/hr", "ml/s"},
    {24, u"gal/s", u"ul/s", "%g usgallon/s", "microliter/s"},
    {10, u"kg/h", u"g/s", "%g kg/hr", "g/s"},
    {10, u"mg/s", u"kg/s", "%g mg/s", "kg/s"},
    {34, u"g/hmi", u"l/hkm", "%g usgallon/(100 mile)", "liter/(100 km)"},
    {34, u"UKg/hmi", u"l/hkm", "%g brgallon/(100 mile)", "liter/(100 km)"},
    {35, u"mpg", u"km/l", "%g mile/usgallon", "km/liter"},
    {35, u"mpgUK", u"km/l", "%g mile/brgallon", "km/liter"},
    {43, u"lb", u"kg", "%g lb", "kg"},
    {43, u"kg", u"pound", "%g kg", "lb"},
    {41, u"kgf", u"N", "%g kgf", "N"},
    {41, u"lbf", u"kgf", "%g lbf", "kgf"},
    {40, u"lb/ft3", u"kg/m3", "%g lb/ft^3", "kg/m^3"},
    {37, u"uT", u"mG", "%g microtesla", "milligauss"},
    {19, u"lbf*ft", u"Nm", "%g lbf ft", "N m"},
    {19, u"kgf*m", u"lbf*ft", "%g kgf m", "lbf ft"},
    {45, u"ft2", u"m2", "%g ft^2", "m^2"},
    {45, u"in2", u"mm2", "%g inch^2", "mm^2"},
    {46, u"lb/in", u"N/mm", "%g lbf/inch", "N/mm"},
    {46, u"kN/m", u"N/m", "%g kN/m", "N/m"},
    {47, u"lb*s/in", u"N*s/m", "%g lbf s/inch", "N s/m"},
    {17, u"C", u"F", "tempC(%g)", "tempF"},
    {17, u"F", u"C", "tempF(%g)", "tempC"},
    {17, u"K", u"C", "tempK(%g)", "tempC"},
    {17, u"F", u"K", "tempF(%g)", "tempK"},
};

// The pattern must hold exactly one %g. That format keeps six significant digits, enough for
// 291.25; a test value with more digits would reach the tool rounded while the library gets it in
// full. A text beyond the buffer would be cut.
std::string WithValue(const char* pattern, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

TEST(ConversionByQuantity, AgreesWithGnuUnits) {
  for (const Case& c : kCases) {
    // Several values are needed because a temperature has both a factor and an offset: at a single
    // value, an error in one could hide an error in the other.
    for (const double value : {1.0, 37.5, 291.25}) {
      const auto expected = AskGnuUnits(WithValue(c.gnuFrom, value), c.gnuTo);
      // This must stop the test, since the optional is dereferenced below.
      ASSERT_TRUE(expected) << "GNU units is missing or refused " << c.gnuFrom
                            << " (scripts/setup.sh installs it)";
      const double got = ConvertByQuantity(value, c.code, c.from, c.to);
      // The margin grows with the result: 37.5 bar is about 543.9 psi, so about 0.0027 is allowed.
      // The added 1e-9 keeps the margin above zero for results at or near zero.
      EXPECT_NEAR(got, *expected, std::fabs(*expected) * kRelativeTolerance + 1e-9)
          << value << " " << Narrow(c.from) << " -> " << Narrow(c.to) << " (code " << c.code << ")";
    }
  }
}

TEST(ConversionByQuantity, DegreesAndRadiansPerSecond) {
  // The first check pins the stored factor, the second the worked product (90 * 0.0174533 is about
  // 1.5708), and the last compares that product with the tool far more tightly than the table
  // above does.
  EXPECT_DOUBLE_EQ(AngularVelocityUnitFactor(u"deg/s", u"rad/s"), 0.017453292519944444);
  EXPECT_NEAR(ConvertAngularVelocity(90, u"deg/s", u"rad/s"), 1.570796326795, 1e-12);
  const auto tool = AskGnuUnits("90 degree/s", "radian/s");
  ASSERT_TRUE(tool);
  EXPECT_NEAR(ConvertAngularVelocity(90, u"deg/s", u"rad/s"), *tool, 1e-9);
}

// EXPECT_EQ on doubles has no margin, so these values pin the rounding too. Regrouping the
// multiplications, or writing 1.8 for the computed factor, may change the last digits and fail
// here although the result is just as good.
TEST(ConversionByQuantity, WorkedTemperatureResultsAreBitExact) {
  EXPECT_EQ(TemperatureUnitFactor(u"C", u"F"), 1.7999999999999998);
  EXPECT_EQ(TemperatureUnitOffset(u"C", u"F"), 31.999999999999936);
  EXPECT_EQ(TemperatureUnitFactor(u"F", u"C"), 0.5555555555555556);
  EXPECT_EQ(TemperatureUnitOffset(u"F", u"C"), -17.77777777777777);
  // The value is scaled first and the offset added after: 100 * 1.7999999999999998 is about 180,
  // plus 31.999999999999936. Adding the offset first would give about 237.6.
  EXPECT_EQ(ConvertByQuantity(100, 17, u"C", u"F"), 211.99999999999991);
  EXPECT_EQ(ConvertByQuantity(212, 17, u"F", u"C"), 100.00000000000001);
  EXPECT_EQ(ConvertByQuantity(0, 17, u"K", u"C"), -273.15);
  EXPECT_EQ(ConvertLength(1, u"ft", u"m"), 0.30479999999999996);
}

TEST(ConversionByQuantity, CoordinatesGoByTheirObject) {
  // Quantity 7 covers several kinds of coordinate, and the object number decides which: 2 converts
  // as a length, 20 and 21 as angles.
  constexpr uint32_t kAltitude = 7 + 2 * 128, kLatitude = 7 + 20 * 128, kLongitude = 7 + 21 * 128;
  EXPECT_EQ(ConvertByQuantity(1, kAltitude, u"ft", u"m"), 0.30479999999999996);
  EXPECT_EQ(ConvertByQuantity(180, kLatitude, u"deg", u"rad"), ConvertAngle(180, u"deg", u"rad"));
  EXPECT_EQ(ConvertByQuantity(180, kLongitude, u"deg", u"rad"), ConvertAngle(180, u"deg", u"rad"));
  // Object 5 of the same quantity has no conversion, so one foot comes back as 1 rather than as
  // 0.3048.
  EXPECT_EQ(ConvertByQuantity(1, 7 + 5 * 128, u"ft", u"m"), 1);
  // Here quantity and object are passed apart instead of packed into one code; the choice by
  // object must be the same.
  EXPECT_EQ(QuantityUnitFactor(7, 2, u"km", u"m"), 1000);
  EXPECT_EQ(QuantityUnitFactor(7, 5, u"km", u"m"), 1.0);
}

TEST(ConversionByQuantity, WithoutAnEntryNothingChanges) {
  // A quantity without factors is no error: the value comes back as it was and the factor is 1.0.
  // A caller can't tell from the result that nothing was converted.
  for (const uint32_t code : {23u, 51u, 127u, 0u, 28u}) {
    EXPECT_EQ(ConvertByCode(3.5, code, u"km", u"m"), 3.5) << code;
    EXPECT_EQ(QuantityUnitFactor(code, 0, u"km", u"m"), 1.0) << code;
  }
  // Bits above the quantity do not pick another quantity.
  EXPECT_EQ(ConvertByCode(2, 8 + (5u << 15) + (3u << 23), u"km", u"m"), 2000);
  // Units unknown to the quantity, or of another quantity, or in the wrong case.
  EXPECT_EQ(ConvertByQuantity(3.5, 8, u"KM", u"m"), 3.5);
  // Both texts are real units, but bar is not a length. Each quantity looks in its own map, so one
  // missing side is enough to leave the value alone.
  EXPECT_EQ(ConvertByQuantity(3.5, 8, u"km", u"bar"), 3.5);
  // Factor and offset must both turn neutral for an unknown unit; if the offset of C still
  // applied, 3.5 would come back shifted.
  EXPECT_EQ(TemperatureUnitOffset(u"C", u"R"), 0.0);
  EXPECT_EQ(ConvertByQuantity(3.5, 17, u"C", u"R"), 3.5);
  // Energy consumption and economy have entries but no factors.
  EXPECT_EQ(ConvertByQuantity(3.5, 48, u"kWh/hkm", u"Wh/m"), 3.5);
  EXPECT_EQ(ConvertByQuantity(3.5, 49, u"km/kWh", u"m/kWh"), 3.5);
  EXPECT_EQ(EnergyEconomyUnitFactor(u"km/kWh", u"mi/kWh"), 1.0);
}

TEST(ConversionByQuantity, OffsetOnlyForTemperature) {
  // The offset is counted in the target unit, so it is added after scaling: 0 C becomes about 32
  // F.
  EXPECT_EQ(QuantityUnitOffset(17, 0, u"C", u"F"), 31.999999999999936);
  EXPECT_EQ(QuantityUnitOffset(17, 0, u"K", u"C"), -273.15);
  // The quantity decides, not the texts: C and F under a length or a time give no offset.
  for (const uint32_t quantity : {3u, 8u, 14u, 16u, 18u, 50u, 51u})
    EXPECT_EQ(QuantityUnitOffset(quantity, 0, u"C", u"F"), 0.0);
}

TEST(ConversionByQuantity, VectorForms) {
  std::vector<double> values = {1, 2.5, -4};
  // The vector is converted in place, so the next call works on the thousands left by this one.
  ConvertValuesByCode(values, 8, u"km", u"m");
  EXPECT_EQ(values, (std::vector<double>{1000, 2500, -4000}));
  // Quantity 23 has no factors, so the expected values are those of the first call, not the
  // starting ones.
  ConvertValuesByQuantity(values, 23, u"km", u"m");
  EXPECT_EQ(values, (std::vector<double>{1000, 2500, -4000}));
  std::vector<double> empty;
  ConvertValuesByQuantity(empty, 8, u"km", u"m");
  EXPECT_TRUE(empty.empty());
  std::vector<double> temperatures = {100, 0};
  ConvertValuesByQuantity(temperatures, 17, u"C", u"F");
  // The comparison with the single-value form is exact, so both forms must do the same arithmetic
  // in the same order.
  EXPECT_EQ(temperatures[0], ConvertTemperature(100, u"C", u"F"));
  EXPECT_EQ(temperatures[1], ConvertTemperature(0, u"C", u"F"));
}

}  // namespace
