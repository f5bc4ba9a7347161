/*
 * Converts readings between unit symbols, one physical quantity at a time. A caller that knows its
 * quantity uses the named pair: the Convert function for a value, or the factor function for a
 * multiplier it can apply itself. A caller that holds only a numeric code uses the dispatch
 * functions at the end. Symbols must match the map keys exactly, case included. An unknown symbol
 * raises no error: the factor falls back to 1.0, which is also the answer for two equal units, so
 * callers that must tell these apart have to check the symbols themselves.
 */
#pragma once
// Conversion of a value between two units of one physical quantity through the unit factor maps,
// one pair of functions per quantity, and dispatch by quantity number or by measured-object code
// (bits 0-6 the quantity, bits 7-14 the object; a coordinate goes by its object).
#include <cstdint>
#include <string>
#include <vector>

// value in `from` expressed in `to`; the factor functions answer the multiplier alone (1.0 when
// a unit is unknown to the quantity's maps).
double ConvertLength(double value, const std::u16string& from, const std::u16string& to);
// One call serves a whole series of readings: km to mi is 1000 * (1 / 1609.344), about 0.6214, so
// 5 km is about 3.107 mi.
double LengthUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertSpeed(double value, const std::u16string& from, const std::u16string& to);
double SpeedUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertAcceleration(double value, const std::u16string& from, const std::u16string& to);
double AccelerationUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertTime(double value, const std::u16string& from, const std::u16string& to);
double TimeUnitFactor(const std::u16string& from, const std::u16string& to);
// The maps behind this pair hold rpm beside rad/s and deg/s, so 1 rpm comes out as about 6 deg/s.
// The engine speed maps know rpm alone.
double ConvertAngularVelocity(double value, const std::u16string& from, const std::u16string& to);
double AngularVelocityUnitFactor(const std::u16string& from, const std::u16string& to);
// Needs both the factor and the offset, because the scales have different zeros: 100 C to F is 100
// * 1.8 + 32 = 212.
double ConvertTemperature(double value, const std::u16string& from, const std::u16string& to);
// Enough by itself for a temperature difference, where the zeros cancel: a rise of 10 C is a rise
// of 18 F.
double TemperatureUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertPressure(double value, const std::u16string& from, const std::u16string& to);
double PressureUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertFrequency(double value, const std::u16string& from, const std::u16string& to);
double FrequencyUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertAngle(double value, const std::u16string& from, const std::u16string& to);
double AngleUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertVoltage(double value, const std::u16string& from, const std::u16string& to);
double VoltageUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertPower(double value, const std::u16string& from, const std::u16string& to);
double PowerUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertEnergy(double value, const std::u16string& from, const std::u16string& to);
double EnergyUnitFactor(const std::u16string& from, const std::u16string& to);
// Plain "gal" has the same factor as "USgal"; the imperial gallon has to be asked for as "UKgal".
double ConvertVolume(double value, const std::u16string& from, const std::u16string& to);
double VolumeUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertVolumeFlow(double value, const std::u16string& from, const std::u16string& to);
double VolumeFlowUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertMassFlow(double value, const std::u16string& from, const std::u16string& to);
double MassFlowUnitFactor(const std::u16string& from, const std::u16string& to);
// The grip maps hold the single symbol ft/s2, so there is no second unit to scale to.
double ConvertGrip(double value, const std::u16string& from, const std::u16string& to);
double GripUnitFactor(const std::u16string& from, const std::u16string& to);
// Consumption (l/hkm) and economy (km/l) are reciprocals, which no single multiplier can link.
// Their symbols are therefore in separate maps, and a pair that mixes the two is a miss.
double ConvertFuelConsumption(double value, const std::u16string& from, const std::u16string& to);
double FuelConsumptionUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertFuelEconomy(double value, const std::u16string& from, const std::u16string& to);
double FuelEconomyUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertEngineSpeed(double value, const std::u16string& from, const std::u16string& to);
double EngineSpeedUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertMass(double value, const std::u16string& from, const std::u16string& to);
double MassUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertForce(double value, const std::u16string& from, const std::u16string& to);
double ForceUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertDensity(double value, const std::u16string& from, const std::u16string& to);
double DensityUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertMagneticField(double value, const std::u16string& from, const std::u16string& to);
double MagneticFieldUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertTorque(double value, const std::u16string& from, const std::u16string& to);
double TorqueUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertSurface(double value, const std::u16string& from, const std::u16string& to);
double SurfaceUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertSpringForceRate(double value, const std::u16string& from, const std::u16string& to);
double SpringForceRateUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertDamperForceRate(double value, const std::u16string& from, const std::u16string& to);
double DamperForceRateUnitFactor(const std::u16string& from, const std::u16string& to);
// The maps of this quantity and of energy economy are empty, so for both of them every pair of
// symbols counts as unknown.
double ConvertEnergyConsumption(double value, const std::u16string& from, const std::u16string& to);
double EnergyConsumptionUnitFactor(const std::u16string& from, const std::u16string& to);
double ConvertEnergyEconomy(double value, const std::u16string& from, const std::u16string& to);
double EnergyEconomyUnitFactor(const std::u16string& from, const std::u16string& to);

// Added after TemperatureUnitFactor: value * factor + offset.
double TemperatureUnitOffset(const std::u16string& from, const std::u16string& to);

// The factor and offset tables' entries; 1.0 and 0.0 where the quantity has none.
double QuantityUnitFactor(uint32_t quantity, uint32_t object, const std::u16string& from,
                          const std::u16string& to);
// Belongs with QuantityUnitFactor called with the same arguments, and is added after the
// multiplication. The object matters for coordinates (quantity 7): object 2 is an altitude, a
// length, while object 20 is a latitude, an angle.
double QuantityUnitOffset(uint32_t quantity, uint32_t object, const std::u16string& from,
                          const std::u16string& to);

// The conversion of the code's quantity; the value unchanged where the quantity has none.
double ConvertByCode(double value, uint32_t code, const std::u16string& from, const std::u16string& to);
// Example of a code: 4241 is 33 * 128 + 17, so quantity 17 (temperature) of object 33. Bits above
// 14 belong to neither field, so 688391 and 263 both name quantity 7, object 2.
double ConvertByQuantity(double value, const uint32_t& code, const std::u16string& from,
                         const std::u16string& to);
// Results come back in `values` itself, so the readings in `from` are overwritten. Copy them first
// if they are still needed, and don't call twice for the same data, or the factor is applied
// twice.
void ConvertValuesByCode(std::vector<double>& values, uint32_t code, const std::u16string& from,
                         const std::u16string& to);
void ConvertValuesByQuantity(std::vector<double>& values, const uint32_t& code, const std::u16string& from,
                             const std::u16string& to);
