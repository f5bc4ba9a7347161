/*
 * Turns raw sensor readings into calibrated values by straight-line interpolation between fixed
 * points. A caller looks up the table for a sensor type with FindCalibrationTable, checks it for
 * null and passes it with the reading to CalibratedValue. That function interpolates, adds a
 * constant offset and applies the table's last step, which is a sign, a scale or nothing. The
 * tables are constants, so lookups share no mutable state.
 */
#include "parsers/drk/sensors/calibration_tables.h"

#include <cstdlib>

namespace drk_sensors {
namespace {

// Raw values start at 0 because this table is read with the magnitude of the reading; the sign is
// put back afterwards.
constexpr SCalibrationPoint kTable5[] = {{0, 0},      {132, 40},   {268, 80},    {403, 120},   {667, 200},
                                         {1000, 300}, {1343, 400}, {1691, 500},  {2040, 600},  {2386, 700},
                                         {2726, 800}, {3058, 900}, {3381, 1000}, {4001, 1200}, {4293, 1300}};
// Raw values may fall from point to point, as here, or rise, but must keep one direction through
// the whole table, since the search takes the direction from the first two points.
constexpr SCalibrationPoint kTable81[] = {{2071, 12}, {1716, 21}, {1392, 31}, {1103, 41},
                                          {848, 51},  {655, 61},  {511, 70},  {389, 80},
                                          {338, 85},  {289, 91},  {263, 95},  {241, 100}};
constexpr SCalibrationPoint kTable82[] = {{2200, 14}, {1952, 20}, {1730, 25}, {1513, 30}, {1147, 40},
                                          {999, 45},  {856, 50},  {742, 55},  {634, 60},  {548, 65},
                                          {471, 70},  {409, 75},  {353, 80},  {309, 85},  {268, 90}};
constexpr SCalibrationPoint kTable83[] = {{2634, 0},  {2195, 10}, {1767, 20}, {1568, 25}, {1383, 30},
                                          {1062, 40}, {806, 50},  {608, 60},  {460, 70},  {350, 80}};
constexpr SCalibrationPoint kTable84[] = {{1148, 0},  {1673, 20}, {2122, 40},
                                          {2572, 60}, {2959, 80}, {3321, 100}};
constexpr SCalibrationPoint kTable85[] = {{3136, 0},  {2989, 10}, {2817, 20}, {2579, 30},
                                          {2285, 40}, {1990, 50}, {1695, 60}, {1399, 70},
                                          {1154, 80}, {927, 90},  {747, 100}, {675, 104}};
constexpr SCalibrationPoint kTable87[] = {{1911, 544}, {4058, 1039}};
constexpr SCalibrationPoint kTable88[] = {{1320, 14}, {1171, 20}, {1038, 25}, {908, 30}, {688, 40},
                                          {599, 45},  {513, 50},  {445, 55},  {380, 60}, {329, 65},
                                          {282, 70},  {245, 75},  {212, 80},  {185, 85}, {161, 90}};
// Two points make a single line, which also serves readings outside 647 to 3891.
constexpr SCalibrationPoint kTable94[] = {{647, -70}, {3891, 70}};
constexpr SCalibrationPoint kTable97[] = {{724, -70}, {3620, 70}};

constexpr SCalibrationTable k5{kTable5, CalibrationLastStep::Sign};
constexpr SCalibrationTable k81{kTable81, CalibrationLastStep::None};
constexpr SCalibrationTable k82{kTable82, CalibrationLastStep::None};
constexpr SCalibrationTable k83{kTable83, CalibrationLastStep::None};
// The points hold ten times the final value: a raw 2347 lies halfway between 40 and 60, giving
// 50.049 with the offset and 5.0049 after the division.
constexpr SCalibrationTable k84{kTable84, CalibrationLastStep::DivideBy10};
constexpr SCalibrationTable k85{kTable85, CalibrationLastStep::None};
constexpr SCalibrationTable k87{kTable87, CalibrationLastStep::DivideBy1000};
constexpr SCalibrationTable k88{kTable88, CalibrationLastStep::None};
constexpr SCalibrationTable k94{kTable94, CalibrationLastStep::Times0001};
constexpr SCalibrationTable k97{kTable97, CalibrationLastStep::Times0001};

}  // namespace

// The result points to a constant that lives as long as the program, so it must not be freed.
// Types without a table give null.
const SCalibrationTable* FindCalibrationTable(int16_t type) {
  switch (type) {
    case 5:
      return &k5;
    case 81:
      return &k81;
    case 82:
      return &k82;
    case 83:
      return &k83;
    case 84:
      return &k84;
    case 85:
      return &k85;
    case 87:
      return &k87;
    case 88:
      return &k88;
    case 94:
      return &k94;
    case 97:
      return &k97;
    default:
      return nullptr;
  }
}

// Readings outside the table are not clamped but follow the nearest end segment. In table 81 a raw
// 219 continues the line from (263, 95) through (241, 100) and gives 105.
float InterpolateCalibration(std::span<const SCalibrationPoint> points, float x) {
  if (points.size() < 2) return 0.0f;
  const bool increasing = points[1].raw > points[0].raw;
  const size_t last = points.size() - 1;
  // The segment (i - 1, i) whose far end x does not reach; the end segments extrapolate.
  size_t i = 1;
  const auto beyondLast =
      increasing ? x >= static_cast<float>(points[last].raw) : x <= static_cast<float>(points[last].raw);
  if (beyondLast) {
    i = last;
  } else {
    // The strict comparison sends a reading equal to an inner point to the segment that starts
    // there; both neighbouring segments give the same value at that point. A reading before the
    // first point stops at once with i = 1.
    while (i < last &&
           (increasing ? !(static_cast<float>(points[i].raw) > x) : !(static_cast<float>(points[i].raw) < x)))
      ++i;
  }
  const auto xa = static_cast<float>(points[i - 1].raw);
  const auto xb = static_cast<float>(points[i].raw);
  const auto ya = static_cast<float>(points[i - 1].value);
  const auto yb = static_cast<float>(points[i].value);
  // Two neighbouring points with the same raw value would otherwise divide by zero.
  if (xa == xb) return 0.0f;
  return (xa - x) / (xa - xb) * (yb - ya) + ya;
}

// For type 5, a raw -200 is looked up as 200, halfway between (132, 40) and (268, 80): 60, then
// 60.049 with the offset, and finally -60.049.
float CalibratedValue(const SCalibrationTable& table, int16_t raw) {
  const bool sign = table.lastStep == CalibrationLastStep::Sign;
  // The magnitude is taken in 32 bits because 32768, the magnitude of the lowest raw value, does
  // not fit in an int16_t.
  const float x = sign ? static_cast<float>(std::abs(static_cast<int32_t>(raw))) : static_cast<float>(raw);
  // The offset goes in before the last step, so it is scaled or negated along with the value. It
  // is also added to the 0 that InterpolateCalibration returns for an unusable table.
  const float g = InterpolateCalibration(table.points, x) + 0.049f;
  switch (table.lastStep) {
    case CalibrationLastStep::Sign:
      return raw < 0 ? -g : g;
    case CalibrationLastStep::DivideBy10:
      return g / 10.0f;
    case CalibrationLastStep::DivideBy1000:
      return g / 1000.0f;
    case CalibrationLastStep::Times0001:
      return g * 0.001f;
    case CalibrationLastStep::None:
      break;
  }
  return g;
}

}  // namespace drk_sensors
