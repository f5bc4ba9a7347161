#pragma once
// The sensor database of one DRK parse: ordered maps over the constant sensor tables. Built
// once per parse, read by the sensor holder (CSensori); the only change after construction is
// the unit override that a coded unit field writes into a sensor type (see
// CSensori::ConvertSamples).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "parsers/drk/sensors/sensor_tables.h"

using CDBUnitNames = std::map<uint8_t, std::string>;
using CDBUnitKeys = std::map<int32_t, uint8_t>;
using CDBUnitConversions = std::map<int32_t, SUnitConversion>;
using CDBSensorTypes = std::map<int32_t, SSensorType>;
using CDBSensorCurves = std::map<uint8_t, SSensorCurve>;

class CDBSensori {
 public:
  CDBSensori();  // builds; an allocation failure leaves the database empty
  virtual ~CDBSensori();
  CDBSensori(const CDBSensori&) = delete;
  CDBSensori& operator=(const CDBSensori&) = delete;

  // true only when all five maps exist; a failed build clears them again.
  bool Build();
  void Clear();
  bool IsBuilt() const;

  // Empty text for an absent code (and for code 254, whose name is empty).
  std::string UnitName(uint8_t code) const;
  bool UnitCodeOfKey(int32_t key, uint8_t& code) const;
  const SUnitConversion* FindConversion(uint8_t source, uint8_t target) const;
  // The entry of exactly this code, or null.
  SSensorType* FindSensorType(int32_t code);
  const SSensorType* FindSensorType(int32_t code) const;
  // The entry of the code, else the default entry (all fields zero).
  SSensorType& SensorTypeOrDefault(int32_t code);
  const SSensorType& DefaultSensorType() const { return defaultType_; }
  // A copy of the curve; a zeroed record and false when absent.
  bool FindCurve(uint8_t code, SSensorCurve& curve) const;

  const CDBUnitNames* UnitNames() const { return unitNames_.get(); }
  const CDBUnitKeys* UnitKeys() const { return unitKeys_.get(); }
  const CDBUnitConversions* UnitConversions() const { return unitConversions_.get(); }
  const CDBSensorTypes* SensorTypes() const { return sensorTypes_.get(); }
  const CDBSensorCurves* SensorCurves() const { return sensorCurves_.get(); }

 private:
  std::unique_ptr<CDBUnitNames> unitNames_;
  std::unique_ptr<CDBUnitKeys> unitKeys_;
  std::unique_ptr<CDBUnitConversions> unitConversions_;
  std::unique_ptr<CDBSensorTypes> sensorTypes_;
  std::unique_ptr<CDBSensorCurves> sensorCurves_;
  SSensorType defaultType_;
};
