/*
 * Converts raw measure samples into the user's units and picks the unit text, format and decimals
 * to show with them. The unit field is first tried as a coded unit; failing that, conversion and
 * display follow the sensor code, with the plain field text as a last resort. ConvertSamples can
 * change the unit of a database entry and GetUnitText reads that entry, so a measure whose coded
 * kind is above 0 has to be converted before its text is asked for.
 */
#include "parsers/drk/sensors/sensori.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/text/encoding.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "units/units_manager.h"

namespace {

constexpr uint8_t kUnitTemperature = 20;
constexpr uint8_t kUnitSpeed = 30;
constexpr uint8_t kUnitPace = 127;

bool In(int32_t v, std::initializer_list<int32_t> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // 0xC0 and 0xC1 could only start overlong forms, so two-byte leads begin at 0xC2.
      n = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3, cp = b & 0x07;
    } else {
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and ED A0
    // 80 to the surrogate 0xD800.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Codes shown without decimals, with one, and with three; every other code gets two.
bool WholeNumberCode(int32_t c) {
  return In(c, {0, 5, 19, 20, 45, 55, 59, 60, 61, 75, 77, 81, 82, 83, 85, 88, 90, 91, 92, 95, 96, 99});
}
bool OneDecimalCode(int32_t c) {
  return In(c, {-1, 1, 18, 38, 42, 67, 70, 73, 76, 93});
}
bool ThreeDecimalsCode(int32_t c) {
  return In(c, {10, 11, 17, 72, 78, 79, 198, 405, 413, 414, 500});
}
bool CoarsePressureCode(int32_t c) {
  return In(c, {52, 53, 84, 89});
}
bool FinePressureCode(int32_t c) {
  return In(c, {87, 94, 97});
}

std::u16string DecimalsFormat(int32_t decimals) {
  return u"%." + Utf8ToWStr(std::to_string(decimals)) + u"f";
}

// The name of the unit that a unit key stands for; empty when either table lacks it.
std::u16string UnitKeyName(const CDBSensori& db, int32_t key) {
  uint8_t code = 0;
  if (!db.UnitCodeOfKey(key, code)) return {};
  return Utf8ToWStr(db.UnitName(code));
}

}  // namespace

CSensori::CSensori(CDBSensori* database) : database_(database), units_(nullptr) {}

CSensori::CSensori(CDBSensori* database, IUserUnitOfMeasureManager& units)
    : database_(database), units_(&units) {}

CSensori::~CSensori() = default;

IUserUnitOfMeasureManager& CSensori::Units() const {
  // units_ is mutable so that this const getter can keep the instance; a manager given to the
  // constructor is never replaced.
  if (units_ == nullptr) units_ = &CUserUnitsOfMeasureMgr::Instance();
  return *units_;
}

float KmhPerSpeedUnit(IUserUnitOfMeasureManager& units) {
  // ConvertSamples divides by this: in the imperial system 100 km/h becomes 100 / 1.609344, about
  // 62.14.
  return *units.GetSpeedSystemFlag() != 0 ? 1.609344f : 1.0f;
}

bool CSensori::ConvertSamples(int16_t sensorCode, DrkSensorParameters params, DrkUnitField unitField,
                              const int16_t* raw, uint32_t count, float* out) {
  uint8_t unknown = 0;
  if (database_ == nullptr || !database_->IsBuilt()) {
    std::fill(out, out + count, 0.0f);
    return false;
  }
  SCodedUnit coded;
  if (!ParseCodedUnit(unitField, coded)) {
    // Without a coded unit the formula's own result is kept: scale 1, offset 0, no unit looked up.
    ConvertSensorSamples(database_, sensorCode, raw, out, params, count, unknown, 1.0f, 0.0f, 0);
    return true;
  }
  SSensorType& entry = database_->SensorTypeOrDefault(sensorCode);
  // Written into the shared database entry, so it holds for later measures of this type, also
  // those with kind 0.
  if (coded.kind > 0) entry.unit = static_cast<uint8_t>(coded.kind);

  float scale = 1.0f;
  float offset = 0.0f;
  int32_t mode = 0;
  if (entry.unit == kUnitTemperature) {
    scale = *Units().GetTemperatureScale();
    offset = *Units().GetTemperatureOffset();
  } else if (entry.unit == kUnitSpeed) {
    // The speed formulas yield km/h.
    scale = 1.0f / KmhPerSpeedUnit(Units());
  } else {
    // If the key or the conversion row is missing, scale 1 and offset 0 stand and the values
    // remain in the entry's unit.
    uint8_t target = 0;
    if (database_->UnitCodeOfKey(coded.unitId, target)) {
      if (const SUnitConversion* c = database_->FindConversion(entry.unit, target)) {
        scale = c->factor;
        offset = c->offset;
        // The table marks plain linear rows (and identities) with mode 1 too; only a pace is
        // the reciprocal of a speed.
        mode = c->mode == 1 && target == kUnitPace ? 1 : 0;
      }
    }
  }

  if (entry.kind == kSensorKindPolynomial && entry.hasCoefficients) {
    // SPolynomial starts with c0 whereas SSensorType declares a4 first, so the coefficients are
    // named one by one.
    const SPolynomial poly{entry.a0, entry.a1, entry.a2, entry.a3, entry.a4};
    ConvertPolynomialSamples(raw, out, count, poly, scale, offset, mode,
                             PolynomialThresholdFor(entry.id, mode));
  } else {
    ConvertSensorSamples(database_, static_cast<int16_t>(entry.id & 0xFFFF), raw, out, params, count, unknown,
                         scale, offset, 0);
  }
  return true;
}

std::u16string CSensori::GetUnitText(const std::u16string& /*name*/, DrkUnitField unitField,
                                     int32_t sensorCode) const {
  SCodedUnit coded;
  if (database_ != nullptr && ParseCodedUnit(unitField, coded)) {
    // The exact lookup is used, not the default entry: a code missing from the database falls
    // through to the fixed texts below.
    if (const SSensorType* entry = database_->FindSensorType(sensorCode)) {
      if (entry->unit == kUnitTemperature) return UnitKeyName(*database_, Units().GetTemperatureUnitKey());
      if (entry->unit == kUnitSpeed) return UnitKeyName(*database_, Units().GetSpeedUnitKey());
      return UnitKeyName(*database_, coded.unitId);
    }
  }
  if (In(sensorCode, {0, 77})) return u"rpm";
  if (In(sensorCode, {10, 11, 78, 79, 198, 405, 413, 414})) return u"g";
  if (sensorCode == 42) return u"\u00B0/sec";
  if (In(sensorCode, {52, 53, 84, 87, 89, 94, 97})) return Utf8ToWStr(Units().GetPressureUnitText());
  if (In(sensorCode, {67, 90, 99, 104})) return u"#";
  if (In(sensorCode, {68, 76})) return u"V";
  return UnitFieldText(unitField);
}

std::u16string CSensori::MeasureDisplayFormat(DrkUnitField unitField, int32_t sensorCode) const {
  SCodedUnit coded;
  // The decimals of a coded field win over the code lists, so 2 there gives "%.2f" even for code
  // 0.
  if (ParseCodedUnit(unitField, coded)) return DecimalsFormat(coded.decimals);
  // No code is in two of these lists, so the order of the tests does not affect the result.
  if (WholeNumberCode(sensorCode)) return u"%.0f";
  if (OneDecimalCode(sensorCode)) return u"%.1f";
  if (ThreeDecimalsCode(sensorCode)) return u"%.3f";
  if (CoarsePressureCode(sensorCode)) return Units().GetCoarsePressureFormat();
  if (FinePressureCode(sensorCode)) return Units().GetPressureFormat();
  return u"%.2f";
}

int32_t CSensori::MeasureDecimals(DrkUnitField unitField, int32_t sensorCode) const {
  SCodedUnit coded;
  if (ParseCodedUnit(unitField, coded)) return coded.decimals;
  if (WholeNumberCode(sensorCode)) return 0;
  if (OneDecimalCode(sensorCode) || CoarsePressureCode(sensorCode)) return 1;
  if (ThreeDecimalsCode(sensorCode) || FinePressureCode(sensorCode)) return 3;
  return 2;
}

std::u16string UnitFieldText(DrkUnitField field) {
  // The field is cut to its fixed size before the NUL search, as a full field may have no
  // terminator; find then returns npos and substr keeps everything.
  std::string_view text = field.substr(0, std::min(field.size(), kDrkUnitFieldSize));
  text = text.substr(0, text.find('\0'));
  const std::string bytes(text);
  return IsValidUtf8(text) ? Utf8ToWStr(bytes) : StrCp1252ToWStr(bytes);
}
