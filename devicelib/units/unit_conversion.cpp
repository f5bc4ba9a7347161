/*
 * Converts numeric values between units of one physical quantity, with the unit names given as
 * UTF-16 text. A pair of functions per quantity does the work: one fetches the multiplier from the
 * shared factor maps, the other applies it to a value, and temperature adds an offset. Two tables
 * indexed by quantity number lead from a packed function code to those functions. Code-based calls
 * first unpack quantity and object, turn certain coordinates into a length or an angle, and then
 * call the table entry. A quantity without an entry leaves values unchanged.
 */
#include "units/unit_conversion.h"

#include <array>

#include "units/unit_factor_maps.h"

namespace {

using ConvertEntry = double (*)(double, const std::u16string&, const std::u16string&);
using FactorEntry = double (*)(const std::u16string&, const std::u16string&);

// Common path of the factor functions: the member pointer selects one quantity's pair of maps, and
// UnitFactor gets both of them with the two texts. A new quantity thus needs a member in
// UnitFactorMaps and a one-line wrapper, with no lookup code of its own. The texts have the same
// type, so swapping from and to would still compile but ask for the opposite conversion.
double Factor(const UnitFactorMapPair UnitFactorMaps::*pair, const std::u16string& from,
              const std::u16string& to) {
  const UnitFactorMapPair& p = GetUnitFactorMaps().*pair;
  return UnitFactor(p.factor, p.inverse, from, to);
}

}  // namespace

// Serves more than one quantity: both tables name the length functions at 8 and at 12, and a
// coordinate with object 2 is sent to 8. A change to the length maps is therefore felt in all
// three places.
double LengthUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::length, from, to);
}
// A plain multiplication is enough because length units share their zero point. With a factor of
// 0.001, as from m to km, 1500 becomes 1.5. The other Convert functions for single quantities
// follow this pattern, apart from ConvertTemperature, and their signature has to stay identical to
// fit ConvertEntry.
double ConvertLength(double value, const std::u16string& from, const std::u16string& to) {
  return value * LengthUnitFactor(from, to);
}
// Shared by quantities 16 and 20, whose table slots both name the speed functions.
double SpeedUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::speed, from, to);
}
double ConvertSpeed(double value, const std::u16string& from, const std::u16string& to) {
  return value * SpeedUnitFactor(from, to);
}
double AccelerationUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::acceleration, from, to);
}
double ConvertAcceleration(double value, const std::u16string& from, const std::u16string& to) {
  return value * AccelerationUnitFactor(from, to);
}
double TimeUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::time, from, to);
}
// With a factor of 0.001, as from ms to s, 250 becomes 0.25.
double ConvertTime(double value, const std::u16string& from, const std::u16string& to) {
  return value * TimeUnitFactor(from, to);
}
// Angular velocity (quantity 5) and engine speed (quantity 15) read separate pairs of maps, so a
// unit added to one is not thereby known to the other.
double AngularVelocityUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::angularVelocity, from, to);
}
double ConvertAngularVelocity(double value, const std::u16string& from, const std::u16string& to) {
  return value * AngularVelocityUnitFactor(from, to);
}
// Gives the multiplier without the shift of the zero point. That is enough for a temperature
// difference: with a factor of 1.8, a rise of 10 becomes a rise of 18. An absolute reading also
// needs TemperatureUnitOffset.
double TemperatureUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::temperature, from, to);
}
// Bypasses Factor because the offset is worked out from four maps, not two: the factors and
// offsets together with their inverse and negated counterparts. Changing a temperature unit means
// keeping all four in step.
double TemperatureUnitOffset(const std::u16string& from, const std::u16string& to) {
  const UnitFactorMaps& m = GetUnitFactorMaps();
  return UnitOffset(m.temperature.factor, m.temperatureOffset, m.temperature.inverse,
                    m.temperatureNegatedOffset, from, to);
}
// The offset is added after scaling, so it has to be expressed in the target unit. From C to F,
// 100 * 1.8 + 32 gives 212; back again, 212 / 1.8 - 17.78 gives 100. Adding 32 before scaling
// would give 237.6 instead.
double ConvertTemperature(double value, const std::u16string& from, const std::u16string& to) {
  return value * TemperatureUnitFactor(from, to) + TemperatureUnitOffset(from, to);
}
double PressureUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::pressure, from, to);
}
// With a factor of 0.01, as from kPa to bar, 250 becomes 2.5. Just the scale changes; a gauge
// reading is not turned into an absolute one.
double ConvertPressure(double value, const std::u16string& from, const std::u16string& to) {
  return value * PressureUnitFactor(from, to);
}
double FrequencyUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::frequency, from, to);
}
double ConvertFrequency(double value, const std::u16string& from, const std::u16string& to) {
  return value * FrequencyUnitFactor(from, to);
}
// Besides quantity 4 this serves coordinates with object 20 or 21, which EffectiveQuantity
// redirects to that slot.
double AngleUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::angle, from, to);
}
// The result is not wrapped to a full turn: with a factor of 60, as from deg to arcmin, 400
// becomes 24000.
double ConvertAngle(double value, const std::u16string& from, const std::u16string& to) {
  return value * AngleUnitFactor(from, to);
}
double VoltageUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::voltage, from, to);
}
double ConvertVoltage(double value, const std::u16string& from, const std::u16string& to) {
  return value * VoltageUnitFactor(from, to);
}
double PowerUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::power, from, to);
}
double ConvertPower(double value, const std::u16string& from, const std::u16string& to) {
  return value * PowerUnitFactor(from, to);
}
// Sits in the last table slot, 50; a quantity added after it means raising kQuantityCount and
// extending both tables.
double EnergyUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::energy, from, to);
}
double ConvertEnergy(double value, const std::u16string& from, const std::u16string& to) {
  return value * EnergyUnitFactor(from, to);
}
double VolumeUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::volume, from, to);
}
double ConvertVolume(double value, const std::u16string& from, const std::u16string& to) {
  return value * VolumeUnitFactor(from, to);
}
// Volume flow and mass flow read separate maps: going from l/s to kg/s needs a density, which a
// factor between two unit texts cannot supply.
double VolumeFlowUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::volumeFlow, from, to);
}
double ConvertVolumeFlow(double value, const std::u16string& from, const std::u16string& to) {
  return value * VolumeFlowUnitFactor(from, to);
}
double MassFlowUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::massFlow, from, to);
}
double ConvertMassFlow(double value, const std::u16string& from, const std::u16string& to) {
  return value * MassFlowUnitFactor(from, to);
}
double GripUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::grip, from, to);
}
double ConvertGrip(double value, const std::u16string& from, const std::u16string& to) {
  return value * GripUnitFactor(from, to);
}
// Fuel consumption and fuel economy have separate maps, and one is the reciprocal of the other: 10
// km per litre is 0.1 litre per km, while 20 km per litre is 0.05. No constant factor can link
// such units, so a conversion across the two kinds cannot be added as a map entry.
double FuelConsumptionUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::fuelConsumption, from, to);
}
double ConvertFuelConsumption(double value, const std::u16string& from, const std::u16string& to) {
  return value * FuelConsumptionUnitFactor(from, to);
}
double FuelEconomyUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::fuelEconomy, from, to);
}
double ConvertFuelEconomy(double value, const std::u16string& from, const std::u16string& to) {
  return value * FuelEconomyUnitFactor(from, to);
}
double EngineSpeedUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::engineSpeed, from, to);
}
// With a factor of 0.001, as from rpm to krpm, 6500 becomes 6.5.
double ConvertEngineSpeed(double value, const std::u16string& from, const std::u16string& to) {
  return value * EngineSpeedUnitFactor(from, to);
}
double MassUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::mass, from, to);
}
double ConvertMass(double value, const std::u16string& from, const std::u16string& to) {
  return value * MassUnitFactor(from, to);
}
double ForceUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::force, from, to);
}
double ConvertForce(double value, const std::u16string& from, const std::u16string& to) {
  return value * ForceUnitFactor(from, to);
}
double DensityUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::density, from, to);
}
double ConvertDensity(double value, const std::u16string& from, const std::u16string& to) {
  return value * DensityUnitFactor(from, to);
}
double MagneticFieldUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::magneticField, from, to);
}
double ConvertMagneticField(double value, const std::u16string& from, const std::u16string& to) {
  return value * MagneticFieldUnitFactor(from, to);
}
double TorqueUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::torque, from, to);
}
double ConvertTorque(double value, const std::u16string& from, const std::u16string& to) {
  return value * TorqueUnitFactor(from, to);
}
double SurfaceUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::surface, from, to);
}
// An area factor is the square of the length factor: from m2 to mm2 it is 1000000, not 1000, so
// 0.5 becomes 500000.
double ConvertSurface(double value, const std::u16string& from, const std::u16string& to) {
  return value * SurfaceUnitFactor(from, to);
}
double SpringForceRateUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::springForceRate, from, to);
}
// The factor can be 1 for different texts: 1 N/mm equals 1 kN/m, so 35 stays 35.
double ConvertSpringForceRate(double value, const std::u16string& from, const std::u16string& to) {
  return value * SpringForceRateUnitFactor(from, to);
}
double DamperForceRateUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::damperForceRate, from, to);
}
double ConvertDamperForceRate(double value, const std::u16string& from, const std::u16string& to) {
  return value * DamperForceRateUnitFactor(from, to);
}
// Stands to EnergyEconomyUnitFactor as fuel consumption does to fuel economy: energy per distance
// against distance per energy, with separate maps and table slots 48 and 49.
double EnergyConsumptionUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::energyConsumption, from, to);
}
double ConvertEnergyConsumption(double value, const std::u16string& from, const std::u16string& to) {
  return value * EnergyConsumptionUnitFactor(from, to);
}
double EnergyEconomyUnitFactor(const std::u16string& from, const std::u16string& to) {
  return Factor(&UnitFactorMaps::energyEconomy, from, to);
}
double ConvertEnergyEconomy(double value, const std::u16string& from, const std::u16string& to) {
  return value * EnergyEconomyUnitFactor(from, to);
}

namespace {

// Number of slots in both tables, 0 to 50. The position of an entry is its quantity number, so an
// inserted or dropped line shifts the later ones; with too few entries the compiler fills the end
// with null without an error.
constexpr uint32_t kQuantityCount = 51;

// Indexed by quantity number; empty where the quantity has no conversion.
constexpr std::array<ConvertEntry, kQuantityCount> kConversionTable = {nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       ConvertAcceleration,
                                                                       ConvertAngle,
                                                                       ConvertAngularVelocity,
                                                                       nullptr,
                                                                       nullptr,
                                                                       ConvertLength,
                                                                       ConvertFrequency,
                                                                       ConvertMassFlow,
                                                                       nullptr,
                                                                       ConvertLength,
                                                                       ConvertPower,
                                                                       ConvertPressure,
                                                                       ConvertEngineSpeed,
                                                                       ConvertSpeed,
                                                                       ConvertTemperature,
                                                                       ConvertTime,
                                                                       ConvertTorque,
                                                                       ConvertSpeed,
                                                                       ConvertVoltage,
                                                                       ConvertVolume,
                                                                       nullptr,
                                                                       ConvertVolumeFlow,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       nullptr,
                                                                       ConvertFuelConsumption,
                                                                       ConvertFuelEconomy,
                                                                       ConvertGrip,
                                                                       ConvertMagneticField,
                                                                       nullptr,
                                                                       nullptr,
                                                                       ConvertDensity,
                                                                       ConvertForce,
                                                                       nullptr,
                                                                       ConvertMass,
                                                                       nullptr,
                                                                       ConvertSurface,
                                                                       ConvertSpringForceRate,
                                                                       ConvertDamperForceRate,
                                                                       ConvertEnergyConsumption,
                                                                       ConvertEnergyEconomy,
                                                                       ConvertEnergy};
// Must match kConversionTable slot for slot, null entries included. If the two differed,
// ConvertByCode and QuantityUnitFactor would disagree for the same quantity, for example one
// converting while the other reports a factor of 1.
constexpr std::array<FactorEntry, kQuantityCount> kFactorTable = {nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  AccelerationUnitFactor,
                                                                  AngleUnitFactor,
                                                                  AngularVelocityUnitFactor,
                                                                  nullptr,
                                                                  nullptr,
                                                                  LengthUnitFactor,
                                                                  FrequencyUnitFactor,
                                                                  MassFlowUnitFactor,
                                                                  nullptr,
                                                                  LengthUnitFactor,
                                                                  PowerUnitFactor,
                                                                  PressureUnitFactor,
                                                                  EngineSpeedUnitFactor,
                                                                  SpeedUnitFactor,
                                                                  TemperatureUnitFactor,
                                                                  TimeUnitFactor,
                                                                  TorqueUnitFactor,
                                                                  SpeedUnitFactor,
                                                                  VoltageUnitFactor,
                                                                  VolumeUnitFactor,
                                                                  nullptr,
                                                                  VolumeFlowUnitFactor,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  nullptr,
                                                                  FuelConsumptionUnitFactor,
                                                                  FuelEconomyUnitFactor,
                                                                  GripUnitFactor,
                                                                  MagneticFieldUnitFactor,
                                                                  nullptr,
                                                                  nullptr,
                                                                  DensityUnitFactor,
                                                                  ForceUnitFactor,
                                                                  nullptr,
                                                                  MassUnitFactor,
                                                                  nullptr,
                                                                  SurfaceUnitFactor,
                                                                  SpringForceRateUnitFactor,
                                                                  DamperForceRateUnitFactor,
                                                                  EnergyConsumptionUnitFactor,
                                                                  EnergyEconomyUnitFactor,
                                                                  EnergyUnitFactor};

// These numbers have to agree with the table positions: 8 holds the length functions, 4 the angle
// functions and 17 the temperature functions. Slot 7 is null, so a coordinate can be converted
// only after being redirected.
constexpr uint32_t kQuantityCoordinate = 7;
constexpr uint32_t kQuantityDistance = 8;
constexpr uint32_t kQuantityAngle = 4;
constexpr uint32_t kQuantityTemperature = 17;

// A coordinate converts as the quantity of what it locates: altitude as a length, latitude and
// longitude as angles.
uint32_t EffectiveQuantity(uint32_t quantity, uint32_t object) {
  if (quantity != kQuantityCoordinate) return quantity;
  // Code 263 is 2 * 128 + 7, quantity 7 with object 2, and so ends up at quantity 8.
  if (object == 2) return kQuantityDistance;
  if (object == 20 || object == 21) return kQuantityAngle;
  // Other coordinate objects keep quantity 7, whose null slot means no conversion.
  return quantity;
}

// Gives null in two cases: the slot is empty, or the quantity lies past the table, since seven
// bits reach 127 and the slots end at 50. Callers must test the result before calling it.
ConvertEntry ConversionOfCode(uint32_t code) {
  // Bits 0 to 14 are used; the position, from bit 15 up, has no influence on the choice of
  // conversion.
  const uint32_t quantity = EffectiveQuantity(code & 0x7Fu, (code >> 7) & 0xFFu);
  return quantity < kQuantityCount ? kConversionTable[quantity] : nullptr;
}

}  // namespace

// Takes quantity and object already separated, unlike ConvertByCode. No masking is done, so the
// packed code 263 passed as quantity would fall past the table and give 1.0.
double QuantityUnitFactor(uint32_t quantity, uint32_t object, const std::u16string& from,
                          const std::u16string& to) {
  const uint32_t q = EffectiveQuantity(quantity, object);
  const FactorEntry entry = q < kQuantityCount ? kFactorTable[q] : nullptr;
  return entry ? entry(from, to) : 1.0;
}

// Companion to QuantityUnitFactor: value * factor + offset follows the same calculation as
// ConvertByCode for the same quantity and object. The fallbacks 1.0 and 0.0 keep a value unchanged
// where there is no conversion.
double QuantityUnitOffset(uint32_t quantity, uint32_t object, const std::u16string& from,
                          const std::u16string& to) {
  return EffectiveQuantity(quantity, object) == kQuantityTemperature ? TemperatureUnitOffset(from, to) : 0.0;
}

// The value comes back unchanged, with no sign of failure, when the code has no conversion; a
// caller that needs to know has to check the code itself.
double ConvertByCode(double value, uint32_t code, const std::u16string& from, const std::u16string& to) {
  const ConvertEntry entry = ConversionOfCode(code);
  return entry ? entry(value, from, to) : value;
}

// Despite the name, code is a packed code and is decoded as such. A bare quantity number below 128
// reads as a code with object 0, so 17 works for temperature, but 7 alone converts nothing because
// its object is missing.
double ConvertByQuantity(double value, const uint32_t& code, const std::u16string& from,
                         const std::u16string& to) {
  return ConvertByCode(value, code, from, to);
}

// Overwrites the vector in place, keeping size and order. Calling it twice with the same units
// applies the conversion twice.
void ConvertValuesByCode(std::vector<double>& values, uint32_t code, const std::u16string& from,
                         const std::u16string& to) {
  // The entry is chosen once since the code is the same for the whole vector. The factor, however,
  // is fetched again inside the entry for each element, which adds up on long vectors.
  const ConvertEntry entry = ConversionOfCode(code);
  if (!entry) return;
  for (double& v : values) v = entry(v, from, to);
}

// Reads code in the same way as ConvertByQuantity, as a packed code with its object, and changes
// the caller's vector.
void ConvertValuesByQuantity(std::vector<double>& values, const uint32_t& code, const std::u16string& from,
                             const std::u16string& to) {
  ConvertValuesByCode(values, code, from, to);
}
