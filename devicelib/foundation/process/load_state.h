#pragma once
// Process-wide values that exist from the library's load to its unload. Each starts empty and
// none reads another, so loading the library does no work beyond making empty objects.
#include <array>
#include <map>
#include <string>

// Answered by getters that have no text of their own.
extern const std::string SharedEmptyString;

// Where log messages would go; empty for the whole life of the library.
extern std::string LogFilePath;

// Unit symbol to factor (to the quantity's base unit), or its inverse.
using UnitFactorMap = std::map<std::u16string, double>;

struct UnitFactorMapPair {
  UnitFactorMap factor;   // unit -> base units per unit
  UnitFactorMap inverse;  // unit -> 1 / factor
};

// One pair per physical quantity, filled by the units code when it first builds its tables.
struct UnitFactorMaps {
  UnitFactorMapPair length, speed, acceleration, time, angularVelocity, temperature, pressure, frequency,
      angle, voltage, power, energy, volume, volumeFlow, massFlow, grip, fuelConsumption, fuelEconomy,
      energyConsumption, energyEconomy, engineSpeed, mass, force, density, magneticField, torque, surface,
      springForceRate, damperForceRate;
  UnitFactorMapPair temperatureOffset;  // unit -> offset added before the factor, and its negation
};

extern UnitFactorMaps g_unitFactorMaps;

// The process-wide empty wide text, made on first use; callers never change it.
const std::u16string& GetEmptyWideString();
