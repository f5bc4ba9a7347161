#pragma once
// A units manager of our own over a fresh unit profile in the test program's temporary folder
// tree, set to the unit systems a test asks for.
#include <memory>

#include "foundation/tests/host_folder.h"
#include "units/units_manager.h"

struct UnitSystems {
  bool speedImperial = false;
  bool temperatureImperial = false;
  bool pressureImperial = false;
  bool distanceImperial = false;
};

inline std::unique_ptr<CUserUnitsOfMeasureMgr> MakeUnits(UnitSystems systems = {}) {
  CUnitProfile::Instance().Reload();
  auto units = std::make_unique<CUserUnitsOfMeasureMgr>();
  units->SetSpeedUnitSystem(systems.speedImperial);
  units->SetTemperatureUnitSystem(systems.temperatureImperial);
  units->SetPressureUnitSystem(systems.pressureImperial);
  units->SetUnitSystem(systems.distanceImperial);
  return units;
}
