/*
 * Copies the constant sensor tables into five ordered maps and answers lookups by unit code, unit
 * key, conversion pair, sensor type and curve code. The constructor calls Build, which starts from
 * a cleared state and ends with all five maps or none. Each lookup tests its own map's pointer
 * first, so on a database that failed to build it simply misses.
 */
#include "parsers/drk/sensors/sensor_database.h"

#include <new>

namespace {

// Fills a map by insertion in table order; an insertion never replaces an entry.
template <typename Map, typename Fill>
std::unique_ptr<Map> MakeMap(Fill fill) {
  try {
    auto map = std::make_unique<Map>();
    fill(*map);
    return map;
  } catch (const std::bad_alloc&) {
    // Null marks the failure for IsBuilt, which tests pointers only; a map filled from an empty
    // table still counts as built.
    return nullptr;
  }
}

}  // namespace

CDBSensori::CDBSensori() {
  Build();
}

CDBSensori::~CDBSensori() {
  Clear();
}

void CDBSensori::Clear() {
  unitNames_.reset();
  unitKeys_.reset();
  unitConversions_.reset();
  sensorTypes_.reset();
  sensorCurves_.reset();
}

bool CDBSensori::IsBuilt() const {
  return unitNames_ && unitKeys_ && unitConversions_ && sensorTypes_ && sensorCurves_;
}

bool CDBSensori::Build() {
  Clear();
  unitNames_ = MakeMap<CDBUnitNames>([](CDBUnitNames& m) {
    for (const SUnitNameRow& r : UnitNameRows()) m.emplace(r.code, r.name);
  });
  unitKeys_ = MakeMap<CDBUnitKeys>([](CDBUnitKeys& m) {
    // A range 3..5 inserts keys 3, 4 and 5; where ranges overlap, the earlier row keeps the key.
    for (const SUnitKeyRange& r : UnitKeyRanges())
      for (int32_t key = r.first; key <= r.last; ++key) m.emplace(key, r.code);
  });
  unitConversions_ = MakeMap<CDBUnitConversions>([](CDBUnitConversions& m) {
    for (const SUnitConversionRow& r : UnitConversionRows())
      m.emplace(UnitConversionKey(r.source, r.target), r.conversion);
  });
  // Callers can write to the default entry through SensorTypeOrDefault, so a rebuild resets it as
  // well.
  defaultType_ = SSensorType{};
  sensorTypes_ = MakeMap<CDBSensorTypes>([](CDBSensorTypes& m) {
    for (const SSensorType& t : SensorTypeRows()) m.emplace(t.id, t);
  });
  sensorCurves_ = MakeMap<CDBSensorCurves>([](CDBSensorCurves& m) {
    for (const SSensorCurveRow& r : SensorCurveRows()) m.emplace(r.code, r.curve);
  });
  if (IsBuilt()) return true;
  Clear();
  return false;
}

std::string CDBSensori::UnitName(uint8_t code) const {
  if (!unitNames_) return {};
  const auto it = unitNames_->find(code);
  return it == unitNames_->end() ? std::string() : it->second;
}

// code is written only on success.
bool CDBSensori::UnitCodeOfKey(int32_t key, uint8_t& code) const {
  if (!unitKeys_) return false;
  const auto it = unitKeys_->find(key);
  if (it == unitKeys_->end()) return false;
  code = it->second;
  return true;
}

const SUnitConversion* CDBSensori::FindConversion(uint8_t source, uint8_t target) const {
  if (!unitConversions_) return nullptr;
  const auto it = unitConversions_->find(UnitConversionKey(source, target));
  // The pointer refers into the map and dangles after Clear or Build.
  return it == unitConversions_->end() ? nullptr : &it->second;
}

SSensorType* CDBSensori::FindSensorType(int32_t code) {
  if (!sensorTypes_) return nullptr;
  const auto it = sensorTypes_->find(code);
  return it == sensorTypes_->end() ? nullptr : &it->second;
}

const SSensorType* CDBSensori::FindSensorType(int32_t code) const {
  // The non-const lookup changes nothing itself, and the returned pointer becomes const again.
  return const_cast<CDBSensori*>(this)->FindSensorType(code);
}

SSensorType& CDBSensori::SensorTypeOrDefault(int32_t code) {
  SSensorType* entry = FindSensorType(code);
  return entry != nullptr ? *entry : defaultType_;
}

bool CDBSensori::FindCurve(uint8_t code, SSensorCurve& curve) const {
  curve = SSensorCurve{};
  if (!sensorCurves_) return false;
  const auto it = sensorCurves_->find(code);
  if (it == sensorCurves_->end()) return false;
  curve = it->second;
  return true;
}
