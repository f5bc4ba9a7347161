/*
 * Holds the conversion numbers as maps from symbol to factor and combines lookups into a
 * multiplier or a temperature offset. The first call of GetUnitFactorMaps constructs a static
 * object whose constructor fills the tables from literals; later calls return that same object.
 * Factors are relative to a base unit of the quantity, so a conversion goes from the source to the
 * base and on to the target, and no table of unit pairs is needed. UnitFactor and UnitOffset see
 * only the maps they are given, so the caller must pass maps of one quantity together.
 */
#include "units/unit_factor_maps.h"

#include <initializer_list>
#include <utility>

#include "foundation/process/first_use_objects.h"

namespace {

using Entries = std::initializer_list<std::pair<const char16_t*, double>>;

// The inverse is derived from the stored factors, so both maps have the same keys and a symbol
// listed twice keeps its last factor in both. A factor must not be zero, as it is divided by.
void Fill(UnitFactorMapPair& pair, Entries entries) {
  for (const auto& [unit, factor] : entries) pair.factor[unit] = factor;
  for (const auto& [unit, factor] : pair.factor) pair.inverse[unit] = 1.0 / factor;
}

void FillAll(UnitFactorMaps& m) {
  Fill(m.length, {{u"km", 1000},
                  {u"mi", 1609.344},
                  {u"m", 1},
                  {u"ft", 0.30479999999999996},
                  {u"cm", 0.01},
                  {u"in", 0.0254},
                  {u"mm", 0.001}});
  Fill(m.speed, {{u"km/h", 0.2777777777777778},
                 {u"mph", 0.44704},
                 {u"m/s", 1},
                 {u"ft/s", 0.30479999999999996},
                 {u"cm/s", 0.01},
                 {u"mm/s", 0.001},
                 {u"m/min", 0.016666666666666666},
                 {u"in/s", 0.0254}});
  Fill(m.acceleration, {{u"g", 9.80665}, {u"m/s2", 1}, {u"ft/s2", 0.3048000000012192}});
  Fill(m.time, {{u"ms", 0.001}, {u"cs", 0.01}, {u"s", 1}, {u"min", 60}, {u"us", 0.000001}, {u"h", 3600}});
  // The degree comes from pi rounded to 11 decimals; the GPS turn rates rely on that exact value.
  Fill(m.angularVelocity, {{u"rad/s", 1}, {u"deg/s", 0.017453292519944444}, {u"rpm", 0.104719755}});
  // K and C share a factor because their degrees are the same size; their different zeros are
  // handled by the offsets filled in below.
  Fill(m.temperature, {{u"K", 1}, {u"C", 1}, {u"F", 0.5555555555555556}});
  Fill(m.pressure, {{u"bar", 100000},
                    {u"psi", 6894.757293168362},
                    {u"Pa", 1},
                    {u"kPa", 1000},
                    {u"mbar", 100},
                    {u"inHg", 3386.388666},
                    {u"Hg", 3386.388666},
                    {u"mmHg", 133.322}});
  Fill(m.frequency, {{u"Hz", 1}, {u"kHz", 1000}, {u"bpm", 0.016666666666666666}});
  Fill(m.angle, {{u"rad", 1},
                 {u"deg", 0.017453292519944444},
                 {u"arcmin", 0.0002908882086657216},
                 {u"arcsec", 0.00000484813681109536}});
  Fill(m.voltage, {{u"V", 1}, {u"mV", 0.001}});
  Fill(m.power, {{u"W", 1}, {u"kW", 1000}, {u"HP", 745.699872}, {u"CV", 735.49875}});
  Fill(m.energy, {{u"J", 1}, {u"kWh", 3600000}, {u"Wh", 3600}});
  Fill(m.volume, {{u"l", 1}, {u"gal", 3.785412}, {u"USgal", 3.785412}, {u"UKgal", 4.5460899999999995}});
  // The hourly entries are the per-second ones divided by 3600: 3.785412 / 3600 is 0.0010515 for
  // gal/h.
  Fill(m.volumeFlow, {{u"l/s", 1},
                      {u"gal/s", 3.785412},
                      {u"USgal/s", 3.785412},
                      {u"UKgal/s", 4.5460899999999995},
                      {u"l/h", 0.0002777777777777778},
                      {u"gal/h", 0.0010515033333333332},
                      {u"USgal/h", 0.0010515033333333332},
                      {u"UKgal/h", 0.0012628027777777777},
                      {u"ml/s", 0.001},
                      {u"ul/s", 0.000001}});
  Fill(m.massFlow, {{u"kg/s", 1}, {u"g/s", 0.001}, {u"mg/s", 0.000001}, {u"kg/h", 0.0002777777777777778}});
  Fill(m.grip, {{u"ft/s2", 1}});
  Fill(m.fuelConsumption, {{u"l/hkm", 1},
                           {u"g/hmi", 2.352145967549511},
                           {u"USg/hmi", 2.352145967549511},
                           {u"UKg/hmi", 2.8248093633182214}});
  Fill(m.fuelEconomy, {{u"km/l", 1},
                       {u"mpg", 0.4251436831710788},
                       {u"mpgUS", 0.4251436831710788},
                       {u"mpgUK", 0.35400618993464716}});
  Fill(m.engineSpeed, {{u"rpm", 1}});
  Fill(m.mass, {{u"kg", 1}, {u"pound", 0.45359237}, {u"lb", 0.45359237}});
  Fill(m.force, {{u"N", 1}, {u"kgf", 9.80665}, {u"lbf", 4.4482216152605}});
  // The literal counts lb/ft3 in one kg/m3, so it is inverted to match the direction of the map:
  // about 16.018 kg/m3 per lb/ft3.
  Fill(m.density, {{u"kg/m3", 1}, {u"lb/ft3", 1 / 0.062427962033561}});
  Fill(m.magneticField, {{u"mG", 1}, {u"uT", 10}});
  Fill(m.torque, {{u"Nm", 1}, {u"kgf*m", 9.80665}, {u"lbf*ft", 1.35581795}});
  Fill(m.surface, {{u"m2", 1}, {u"mm2", 0.000001}, {u"ft2", 0.09290303999999998}, {u"in2", 0.00064516}});
  Fill(m.springForceRate, {{u"N/m", 1}, {u"kN/m", 1000}, {u"N/mm", 1000}, {u"lb/in", 175.12683524647636}});
  Fill(m.damperForceRate,
       {{u"N*s/m", 1}, {u"kN*s/m", 1000}, {u"N*s/mm", 1000}, {u"lb*s/in", 175.12683524647636}});
  // Energy consumption and economy have no agreed factors: their maps stay empty.
  for (const auto& [unit, offset] : Entries{{u"K", 0}, {u"C", 273.15}, {u"F", 459.66999999999996}})
    m.temperatureOffset[unit] = offset;
  // Must follow the loop above, since it reads the offsets that loop stores.
  for (const auto& [unit, offset] : m.temperatureOffset) m.temperatureNegatedOffset[unit] = -offset;
}

// Filling in the constructor means the static in GetUnitFactorMaps is complete before a reference
// to its maps gets out.
struct FilledMaps {
  UnitFactorMaps maps;
  FirstUseObjectMark mark{FirstUseObject::UnitFactorMaps};
  FilledMaps() { FillAll(maps); }
};

// Null marks a missing unit, which lets callers tell a miss from a stored number.
const double* Find(const UnitFactorMap& map, const std::u16string& unit) {
  const auto it = map.find(unit);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

const UnitFactorMaps& GetUnitFactorMaps() {
  // Callers that arrive during the first construction wait for it to finish; if it throws, the
  // next call tries again.
  static const FilledMaps filled;
  return filled.maps;
}

void BuildUnitTables() {
  GetUnitFactorMaps();
}

double UnitFactor(const UnitFactorMap& factor, const UnitFactorMap& inverse, const std::u16string& from,
                  const std::u16string& to) {
  const double* f = Find(factor, from);
  const double* i = Find(inverse, to);
  // Both lookups must succeed, or the value would be converted only halfway. Example: mi to km is
  // 1609.344 * 0.001 = 1.609344.
  return f && i ? *f * *i : 1.0;
}

double UnitOffset(const UnitFactorMap& factor, const UnitFactorMap& offset, const UnitFactorMap& inverse,
                  const UnitFactorMap& negatedOffset, const std::u16string& from, const std::u16string& to) {
  const double* f = Find(factor, from);
  const double* o = Find(offset, from);
  const double* i = Find(inverse, to);
  const double* n = Find(negatedOffset, to);
  if (!f || !o || !i || !n) return 0.0;
  // The source offset is scaled to base degrees. The target's negated offset is in target degrees,
  // so it is divided by the inverse before the sum and scaled back with it. C to F: (1 * 273.15 -
  // 459.67 / 1.8) * 1.8 = 32.
  return (*f * *o + *n / *i) * *i;
}
