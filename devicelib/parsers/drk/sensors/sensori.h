#pragma once
// The sensor holder of a DRK parse: the services through which the measure code reaches the
// sensor database and the user's units: raw-sample conversion, unit texts, display formats and
// decimals. It does not own the database.
#include <cstdint>
#include <string>

#include "parsers/drk/sensors/coded_unit.h"
#include "parsers/drk/sensors/raw_conversion.h"

class CDBSensori;
class IUserUnitOfMeasureManager;

class CSensori {
 public:
  // The process-wide units manager, taken at first use.
  explicit CSensori(CDBSensori* database);
  CSensori(CDBSensori* database, IUserUnitOfMeasureManager& units);
  virtual ~CSensori();

  CDBSensori* Database() const { return database_; }
  IUserUnitOfMeasureManager& Units() const;

  // Converts count raw samples of a measure into out, in the user's units. A coded unit field
  // with a kind above 0 overrides the sensor type's unit for the rest of the parse. false only
  // without a (built) database, and then out is all zeros.
  bool ConvertSamples(int16_t sensorCode, DrkSensorParameters params, DrkUnitField unitField,
                      const int16_t* raw, uint32_t count, float* out);

  // The unit text shown for a measure (the name is not used by the rule, kept for the callers).
  std::u16string GetUnitText(const std::u16string& name, DrkUnitField unitField, int32_t sensorCode) const;

  // The printf format of a measure's values ("%.2f" ...) and its decimals, from a coded unit
  // field or else the sensor code.
  std::u16string MeasureDisplayFormat(DrkUnitField unitField, int32_t sensorCode) const;
  int32_t MeasureDecimals(DrkUnitField unitField, int32_t sensorCode) const;

 private:
  CDBSensori* database_;
  mutable IUserUnitOfMeasureManager* units_;
};

// km/h in one of the user's speed units: 1.609344 when the speed system is imperial, else 1.
float KmhPerSpeedUnit(IUserUnitOfMeasureManager& units);

// A plain unit field's text up to its first NUL (at most 10 bytes): UTF-8 when valid, else
// Windows-1252.
std::u16string UnitFieldText(DrkUnitField field);
