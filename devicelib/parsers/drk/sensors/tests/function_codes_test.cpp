// Measured-object codes of DRK measures, from the sensor code, the units text and the name.
#include "parsers/drk/sensors/function_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs tables of sensor code, units text and measure name through GetFID and checks both what it
// returns and the code it writes. Each test fills an array of Case rows and hands them one by one
// to Check, so a new rule needs only a new row. Code builds the expected value from its parts: the
// quantity in the low 7 bits, the object from bit 7 and the position from bit 15. Code(17, 1, 8)
// is thus 17 + 128 + 262144 = 262289, the number listed for sensor code 20. No state passes
// between rows.
constexpr uint32_t Code(uint32_t quantity, uint32_t object = 0, uint32_t position = 0) {
  return quantity | (object << 7) | (position << 15);
}

// A row's settled is the expected return value, apart from the code: a row may expect a usable
// code and still false, as mph with Speed does.
struct Case {
  int16_t sensor;
  std::u16string units;
  std::string name;
  uint32_t code;
  bool settled;
};

void Check(const Case& c) {
  // No row expects 12345, so a call that leaves the code unwritten fails, even where the expected
  // code is 0 and the return value false.
  uint32_t code = 12345;
  EXPECT_EQ(GetFID(c.sensor, c.name, c.units, code), c.settled)
      << c.sensor << " " << c.name << " " << testing::PrintToString(c.units);
  // PrintToString is needed because a narrow stream has no output operator for UTF-16 strings.
  EXPECT_EQ(code, c.code) << c.sensor << " " << c.name << " " << testing::PrintToString(c.units);
}

TEST(DrkFunctionCode, EdgeCases) {
  // The plain numbers split as Code packs them: 4241 is 17 + 33 * 128. With sensor code 7 and g
  // the name alone moves the object: AccX gives 34, LatAcc 35 and AccZ 36, each with quantity 3.
  // Unit1 settles at 0 although the name TPS would otherwise add object 29.
  const Case cases[] = {
      {27, u"whatever", "Anything", 3460, true},
      {4, u"\u00B0C", "Water Temp", 4241, true},
      {7, u"bar", "BrakeFront", 526, true},
      {7, u"g", "AccX", 4355, true},
      {7, u"g", "AccZ", 4611, true},
      {7, u"g", "LatAcc", 4483, true},
      {7, u"rpm", "Wheel rpm", 5, true},
      {7, u"rpm", "EngSpeed", 15, true},
      {7, u"%", "TPS", 3713, true},
      {7, u"Unit1", "TPS", 0, true},
      {7, u"psi", "FuelOil", 2958, true},
      {0, u"", "GPS_NSat", 15, true},
  };
  // Check uses EXPECT, so a failing row doesn't hide the rows after it.
  for (const Case& c : cases) Check(c);
}

TEST(DrkFunctionCode, SensorCodesThatEndAtOnce) {
  // Most rows leave units and name empty, so the result can come from the sensor code only.
  const Case cases[] = {
      {120, u"%", "x", 15, true},  {3001, u"", "x", 16, true},  {10, u"g", "Lon", 4483, true},
      {79, u"", "", 4611, true},   {3004, u"", "", 4355, true}, {505, u"", "", 30, true},
      {19, u"", "", 196625, true}, {20, u"", "", 262289, true}, {327, u"", "", 4241, true},
      {55, u"", "", 2961, true},   {31, u"", "", 1422, true},   {329, u"", "", 2958, true},
      {330, u"", "", 32910, true}, {3007, u"", "", 4613, true}, {130, u"", "", 31, true},
      {75, u"", "", 65553, true},  {68, u"", "", 405, true},    {328, u"", "", 32913, true},
      {245, u"", "", 27, true},    {3005, u"", "", 5252, true}, {3006, u"", "", 1668, true},
  };
  for (const Case& c : cases) Check(c);
}

// One case per units rule of stage 2 (sensor code 7 starts at 0), with what the name adds.
TEST(DrkFunctionCode, UnitsRules) {
  // The units give the quantity and the name adds object or position: deg and rad both give 4,
  // then Steer adds object 27 and Heading 13. A false row may still carry what the units gave, as
  // mph keeps 16.
  const Case cases[] = {
      {7, u"rpm", "rpm", 15, true},
      {7, u"%", "Brake", Code(1, 5), true},
      {7, u"#", "Count", Code(11), true},
      {7, u"g", "Vertical", Code(3, 36), true},
      {7, u"deg", "Steer", Code(4, 27), true},
      {7, u"rad", "Heading", Code(4, 13), true},
      {7, u"amps", "Current", Code(27), true},
      {7, u"rad/s", "Yaw", Code(5), true},  // final: no name rule
      {7, u"%/sec", "x", Code(2), true},
      {7, u"A/F", "x", 3230, true},
      {7, u"lambda", "x", 2334, true},
      {7, u"\u03BB1", "x", 2334, true},
      {7, u"mG", "Magnet Y", Code(37, 35), true},
      {7, u"mG", "Field", 0, false},  // without "magn" no rule takes it
      {7, u"in", "Susp FL", Code(12, 0, 11), true},
      {7, u"m/s", "Sosp", Code(20, 0, 11), true},
      {7, u"inHG", "Air box", Code(14, 1), true},
      {7, u"UKgal", "Fuel", Code(22), true},
      {7, u"Sec", "x", Code(18), true},
      {7, u"mph", "Speed", Code(16), false},  // speed has no name rules
      {7, u"F", "Oil T", Code(17, 23), true},
      {7, u"Volts", "Battery", Code(21, 3), true},
      {7, u"Miles", "x", Code(8), true},
      {7, u"CV", "x", Code(13), true},
      {7, u"Hz", "x", Code(9), true},
      {7, u"Nm", "x", Code(19), true},
      {7, u"deg \u00B0F", "Exhaust", Code(17, 1, 8), true},
      {7, u"Unit", "GPS_NSat", 0, true},
      {7, u"On/Off", "x", Code(11), true},
      {5, u"?", "CHT 1", Code(17, 0, 6), true},  // rule 27 keeps stage 1's temperature
      {9, u"?", "Fuel P", Code(14, 11), true},
      {7, u"?", "Anything", 0, false},
  };
  for (const Case& c : cases) Check(c);
}

TEST(DrkFunctionCode, NameRules) {
  // The units "?" match no units rule, so in those rows the name works on what the sensor code
  // gave. Sensor code 4 starts at quantity 17: Logger Temp adds position 2 and gives 17 + 2 *
  // 32768 = 65553, while Tyre adds nothing and stays unsettled at 17.
  const Case cases[] = {
      {7, u"?", "gear", Code(31), true},
      {7, u"?", "SteeringAngle", Code(4, 27), true},
      {7, u"deg", "tps", Code(4, 29), true},  // the substring rule of the angle row
      {7, u"?", "TPS", Code(0, 29), true},
      {7, u"mm", "tps", Code(12, 29), true},
      {7, u"?", "brakepressrr", Code(14, 4), true},
      {7, u"?", "GPS_PosAccuracy", Code(12, 51), true},
      {7, u"?", "GPS_Altitude", Code(7, 2), true},
      {7, u"g", "Roll Y", Code(3, 35), true},
      {7, u"deg/s", "Pitch", Code(5), true},
      {4, u"?", "TOIL", Code(17, 23), true},
      {4, u"?", "ECT", Code(17, 33), true},
      {4, u"?", "Logger Temp", Code(17, 0, 2), true},
      {4, u"?", "EGT", Code(17, 1, 8), true},
      {4, u"?", "Intake", Code(17, 1), true},
      {4, u"?", "Fuel T", Code(17, 11), true},
      {4, u"?", "Tyre", Code(17), false},
      {33, u"?", "POIL", Code(14, 23), true},
      {33, u"?", "Coolant P", Code(14, 33), true},
      {33, u"?", "Baro", Code(14, 1), true},
      {7, u"%", "Clutch", Code(1, 6), true},
      {7, u"mm", "Clutch", Code(12, 6), true},
      {7, u"V", "Exter", Code(21, 3), true},
      {7, u"mG", "magn z", Code(37, 36), true},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
