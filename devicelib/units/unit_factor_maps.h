#pragma once
// Per physical quantity, the number of base units in one unit of each symbol, with the inverse
// beside it; temperature also has the offsets added before its factor. The maps are made, filled,
// on their first use, so a conversion asked before any unit profile exists is already right.
#include <map>
#include <string>

// Keys compare by UTF-16 code units in order, then by length: exact and case-sensitive.
using UnitFactorMap = std::map<std::u16string, double>;

struct UnitFactorMapPair {
  UnitFactorMap factor;   // unit -> base units per unit
  UnitFactorMap inverse;  // unit -> 1 / factor
};

struct UnitFactorMaps {
  UnitFactorMapPair length, speed, acceleration, time, angularVelocity, temperature, pressure, frequency,
      angle, voltage, power, energy, volume, volumeFlow, massFlow, grip, fuelConsumption, fuelEconomy,
      energyConsumption, energyEconomy, engineSpeed, mass, force, density, magneticField, torque, surface,
      springForceRate, damperForceRate;
  UnitFactorMap temperatureOffset;         // unit -> amount added before the factor
  UnitFactorMap temperatureNegatedOffset;  // unit -> minus that amount
};

// The process-wide maps, filled on the first call (thread-safe) and read-only afterwards.
const UnitFactorMaps& GetUnitFactorMaps();

// Makes sure the maps are filled; calling it again changes nothing.
void BuildUnitTables();

// The factor that takes a value in `from` to `to`; 1.0 when either unit is missing.
double UnitFactor(const UnitFactorMap& factor, const UnitFactorMap& inverse, const std::u16string& from,
                  const std::u16string& to);

// The amount added after UnitFactor for a temperature; 0.0 when any lookup misses.
double UnitOffset(const UnitFactorMap& factor, const UnitFactorMap& offset, const UnitFactorMap& inverse,
                  const UnitFactorMap& negatedOffset, const std::u16string& from, const std::u16string& to);
