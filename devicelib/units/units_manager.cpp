/*
 * Turns the units and decimals of the user's profile into what callers display, and holds the
 * factors and formats for the metric and imperial settings. Lookups go to the process-wide
 * profile, and GetUserUnit and GetUserDecimals pass the result through the catalogue. Construction
 * works out the distance and speed systems from the stored units and applies them, which can
 * replace units of the other system in memory. Applying a system clears the cached texts it
 * affects, and their getters refill them from the profile. A changed unit must therefore be stored
 * before its system is applied.
 */
#include "units/units_manager.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "foundation/process/first_use_objects.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "units/unit_catalogue.h"
#include "units/unit_conversion.h"

namespace {

// Members are built in this order and destroyed in reverse, so the mark is there before the
// manager's constructor runs and outlives the manager.
struct ManagerHolder {
  FirstUseObjectMark mark{FirstUseObject::UnitsManager};
  CUserUnitsOfMeasureMgr manager;
};

CUnitProfile& Profile() {
  return CUnitProfile::Instance();
}

bool StartsWith(const std::u16string& text, const char16_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Sorts by quantity, then object, then bits 15-19. The whole code comes last, so that two
// different codes never compare as equal. Code 5640 (quantity 8, object 44) thus sorts before 12,
// although it is the larger number.
bool CodeOrder(uint32_t a, uint32_t b) {
  const auto key = [](uint32_t c) {
    return std::make_tuple(c & 0x7Fu, (c >> 7) & 0xFFu, (c >> 15) & 0x1Fu, c);
  };
  return key(a) < key(b);
}

constexpr uint32_t kDistance = 8, kPosition = 12, kPressure = 14, kSpeed = 16, kTemperature = 17,
                   kVelocity = 20, kLambda = 30;
// These codes carry an object above the quantity bits: 5640 is object 44 of quantity 8, 263 is
// object 2 of quantity 7, and 6540, 10636 and 10764 are objects 51, 83 and 84 of quantity 12.
constexpr uint32_t kTotalOdometer = 5640, kPositionAccuracy = 6540, kShockPosition = 10636,
                   kRideHeight = 10764, kAltitude = 263;

}  // namespace

CUserUnitsOfMeasureMgr& CUserUnitsOfMeasureMgr::Instance() {
  static ManagerHolder holder;
  return holder.manager;
}

CUserUnitsOfMeasureMgr::CUserUnitsOfMeasureMgr() {
  RefreshUnitSystems();
}

CUserUnitsOfMeasureMgr::~CUserUnitsOfMeasureMgr() = default;

// Expects the plain stored text. A label from WithDegreeSign starts with the sign, so its "F"
// would no longer match. Units such as "bar" are neither imperial here nor metric in IsMetricUnit.
bool CUserUnitsOfMeasureMgr::IsImperialUnit(const std::u16string& unit) {
  for (const char16_t* prefix : {u"mph", u"mi", u"ft/s", u"in/s", u"ft", u"in", u"psi"})
    if (StartsWith(unit, prefix)) return true;
  return unit == u"F";
}

bool CUserUnitsOfMeasureMgr::IsMetricUnit(const std::u16string& unit) {
  if (StartsWith(unit, u"km")) return true;
  // These are compared whole because a prefix test for "m" would also accept "mph" and "mi".
  for (const char16_t* exact : {u"km/h", u"m", u"m/s", u"m/min", u"cm", u"cm/s", u"mm/s", u"mm", u"C"})
    if (unit == exact) return true;
  return false;
}

std::u16string CUserUnitsOfMeasureMgr::WithDegreeSign(const std::u16string& unit) {
  // Only the first character is tested, so a text that already starts with the sign is left as it
  // is.
  return !unit.empty() && (unit[0] == u'C' || unit[0] == u'F') ? u"\u00B0" + unit : unit;
}

std::u16string CUserUnitsOfMeasureMgr::DecimalPlacesText(int32_t count) {
  if (count <= 0) return u"no decimal place";
  if (count == 1) return u"1 decimal place";
  std::u16string text;
  WStrFormat(text, u"%d decimal places", count);
  return text;
}

void CUserUnitsOfMeasureMgr::GetConfiguredCodes(std::vector<uint32_t>& codes) {
  Profile().ListCodes(codes);
  std::sort(codes.begin(), codes.end(), CodeOrder);
}

void CUserUnitsOfMeasureMgr::GetUserUnitEntries(std::vector<SUserUnitEntry>& entries) {
  Profile().ListEntries(entries);
  // The "Default" entry has an empty channel name and so comes first among the entries of its
  // code.
  std::sort(entries.begin(), entries.end(), [](const SUserUnitEntry& a, const SUserUnitEntry& b) {
    if (a.code != b.code) return CodeOrder(a.code, b.code);
    return a.channelName < b.channelName;
  });
  // The stored unit and decimals are replaced by the values the manager answers, so the list
  // agrees with GetChannelUnit, GetUserUnit and GetUserDecimals. The allowed decimals depend on
  // that unit and must be worked out after it; both ends of the range are included.
  for (SUserUnitEntry& e : entries) {
    if (!e.channelName.empty()) {
      SUnitAndDecimals unit;
      GetChannelUnit(unit, e.code, e.channelName);
      e.unit = unit.unit;
      e.decimals = unit.decimals;
    } else {
      GetUserUnit(e.unit, e.code, u"");
      e.decimals = GetUserDecimals(e.code, e.unit);
    }
    CatalogueListUnits(e.code, e.units);
    e.allowedDecimals.clear();
    for (int32_t n = GetMinDecimals(e.code, e.unit); n <= GetMaxDecimals(e.code, e.unit); ++n)
      e.allowedDecimals.push_back(n);
  }
}

void CUserUnitsOfMeasureMgr::GetSelectableUnits(uint32_t code, std::vector<std::u16string>& units) {
  CatalogueListUnits(code, units);
}

void CUserUnitsOfMeasureMgr::GetSelectableUnitMap(uint32_t code,
                                                  std::map<std::u16string, std::u16string>& units) {
  CatalogueMapUnits(code, units, true);
}

std::u16string& CUserUnitsOfMeasureMgr::GetUserUnit(std::u16string& unit, uint32_t code,
                                                    const std::u16string& defaultUnit) {
  std::string stored;
  int32_t decimals = 0;
  const bool found = Profile().FindDefaultUnit(code, stored, decimals);
  // The find answers true only for the code's own entry but can still fill in a unit from a
  // fallback. The caller's default is used only when neither gave a unit. It is copied before the
  // result is written, so both arguments may be the same string.
  const std::u16string taken = found || !stored.empty() ? Utf8ToWStr(stored) : defaultUnit;
  unit = CatalogueNormalizeUnit(code, taken);
  return unit;
}

std::u16string& CUserUnitsOfMeasureMgr::GetUserUnitLabel(std::u16string& unit, uint32_t code,
                                                         const std::u16string& defaultUnit) {
  GetUserUnit(unit, code, defaultUnit);
  const uint32_t quantity = code & 0x7Fu;
  if (quantity == kTemperature || quantity == kLambda) unit = WithDegreeSign(unit);
  return unit;
}

int32_t CUserUnitsOfMeasureMgr::GetUserDecimals(uint32_t code, const std::u16string& unit) {
  std::string stored;
  int32_t decimals = 0;
  // Without an entry of its own the code passes -1 to the catalogue, not the decimals a fallback
  // may have filled in.
  const int32_t n = Profile().FindDefaultUnit(code, stored, decimals) ? decimals : -1;
  return CatalogueClampDecimals(code, unit, n);
}

int32_t CUserUnitsOfMeasureMgr::GetMaxDecimals(uint32_t code, const std::u16string& unit) {
  return CatalogueMaxDecimals(code, unit);
}

int32_t CUserUnitsOfMeasureMgr::GetMinDecimals(uint32_t code, const std::u16string& unit) {
  return CatalogueMinDecimals(code, unit);
}

std::vector<std::u16string> CUserUnitsOfMeasureMgr::FilterUnitsBySystem(uint32_t code, bool metric) {
  std::vector<std::u16string> units;
  CatalogueListUnits(code, units);
  // Drops the units of the opposite system instead of picking those of the wanted one, so units
  // that belong to neither stay in both lists. From m, km, ft and mi, the metric list keeps m and
  // km.
  std::erase_if(units, [&](const std::u16string& u) { return metric ? IsImperialUnit(u) : IsMetricUnit(u); });
  return units;
}

void CUserUnitsOfMeasureMgr::ReadSystemUnits(uint32_t code, std::vector<std::u16string>& units,
                                             bool& metric) {
  std::u16string unit;
  metric = !IsImperialUnit(GetUserUnit(unit, code, u""));
  units = FilterUnitsBySystem(code, metric);
}

void CUserUnitsOfMeasureMgr::ReadDistanceUnitSystem(uint32_t& code, std::u16string& unit, bool& metric) {
  code = kDistance;
  std::vector<uint32_t> codes;
  GetConfiguredCodes(codes);
  // When distance itself is not configured, the speed unit decides which system distances use.
  const bool configured = std::find(codes.begin(), codes.end(), kDistance) != codes.end();
  std::u16string user;
  metric = !IsImperialUnit(GetUserUnit(user, configured ? kDistance : kSpeed, u""));
  const std::vector<std::u16string> units = FilterUnitsBySystem(kDistance, metric);
  unit = units.empty() ? std::u16string() : units.back();
}

// The systems are derived from the stored units first and then applied, so a profile that is
// already consistent keeps its units. The distance text is the last unit the catalogue lists for
// the system, while the speed text is the first.
void CUserUnitsOfMeasureMgr::RefreshUnitSystems() {
  uint32_t code = 0;
  ReadDistanceUnitSystem(code, distanceUnitText_, distanceMetric_);
  SetUnitSystem(!distanceMetric_);
  std::vector<std::u16string> speedUnits;
  ReadSystemUnits(kSpeed, speedUnits, speedMetric_);
  SetSpeedUnitSystem(!speedMetric_);
  speedUnitText_ = speedUnits.empty() ? std::u16string() : speedUnits.front();
}

bool CUserUnitsOfMeasureMgr::GetUnitAndSystem(uint32_t code, std::u16string& unit, bool& metric,
                                              uint32_t& decimals) {
  std::string stored;
  int32_t count = 0;
  // On false the three results keep what the caller put in them. The unit is returned as stored,
  // without the catalogue's normalising that GetUserUnit does.
  if (!Profile().FindDefaultUnit(code, stored, count)) return false;
  unit = Utf8ToWStr(stored);
  metric = !IsImperialUnit(unit);
  decimals = static_cast<uint32_t>(count);
  return true;
}

bool CUserUnitsOfMeasureMgr::GetOdometerUnit(int32_t& code, std::u16string& unit, bool& metric,
                                             uint32_t& decimals) {
  code = static_cast<int32_t>(kTotalOdometer);
  return GetUnitAndSystem(kTotalOdometer, unit, metric, decimals);
}

void CUserUnitsOfMeasureMgr::FormatOdometer(double metres, std::u16string& text) {
  bool metric = false;
  uint32_t decimals = 0;
  std::u16string unit;
  GetUnitAndSystem(kTotalOdometer, unit, metric, decimals);
  // Applying the km to mi scale to metres gives thousandths of a mile, and the factor 0.001 below
  // makes miles of them. With a scale of about 0.6214, 16093.44 m becomes 10000 and then 10 miles.
  if (!metric) metres = ConvertValue(kDistance, u"km", u"mi", metres, true);
  std::u16string format;
  WStrFormat(format, u"%%.%df", static_cast<int>(decimals));
  WStrFormat(text, format.c_str(), static_cast<double>(static_cast<float>(metres * 0.001)));
}

float CUserUnitsOfMeasureMgr::GetAutoCalibration(uint32_t code, const std::u16string& channelName,
                                                 const std::u16string& unit) {
  std::string user;
  int32_t decimals = 0;
  Profile().FindDefaultUnit(code, user, decimals);
  std::string stored;
  double value = 0;
  // A result of 0 stands for a missing value as well as for a stored 0.
  if (!Profile().GetAutoCalibration(code, WStrToUtf8(channelName), stored, value)) return 0.0f;
  if (stored == user) return static_cast<float>(value);
  return static_cast<float>(ConvertByQuantity(value, code, Utf8ToWStr(stored), unit));
}

void CUserUnitsOfMeasureMgr::SetAutoCalibration(uint32_t code, const std::u16string& channelName,
                                                const std::u16string& unit, float value) {
  Profile().SetAutoCalibration(code, WStrToUtf8(channelName), WStrToUtf8(unit), static_cast<double>(value));
}

void CUserUnitsOfMeasureMgr::SetUserUnit(uint32_t code, const std::u16string& unit) {
  std::string stored;
  int32_t decimals = 0;
  // The decimals in use are carried over to the new unit and moved into its range, so changing the
  // unit keeps the user's precision where the new unit allows it.
  Profile().FindDefaultUnit(code, stored, decimals);
  const int32_t lo = GetMinDecimals(code, unit), hi = GetMaxDecimals(code, unit);
  if (decimals < lo)
    decimals = lo;
  else if (decimals > hi)
    decimals = hi;
  // Must come before the system is applied, because SetUnitSystem reads the stored unit to choose
  // its factor: after a change to "km" it has to find "km" to arrive at 1000.
  Profile().SetDefaultUnit(code, WStrToUtf8(unit), decimals);
  const bool imperial = IsImperialUnit(unit);
  // The whole code is compared, so a code with an object, such as 5640, changes only its own entry
  // and no system.
  if (code == kSpeed)
    SetSpeedUnitSystem(imperial);
  else if (code == kTemperature)
    SetTemperatureUnitSystem(imperial);
  else if (code == kPressure)
    SetPressureUnitSystem(imperial);
  else if (code == kDistance)
    SetUnitSystem(imperial);
}

void CUserUnitsOfMeasureMgr::SetUserDecimals(uint32_t code, int32_t decimals) {
  std::string unit;
  int32_t stored = 0;
  // The unit is read because SetDefaultUnit stores unit and decimals together. A unit that came
  // from a fallback thereby becomes the code's own. The count is stored without a limit and is
  // clamped when GetUserDecimals reads it.
  Profile().FindDefaultUnit(code, unit, stored);
  Profile().SetDefaultUnit(code, unit, decimals);
}

// True means metric, the reverse of the flag that SetUnitSystem takes. The unit pointer may be
// null when only the system is wanted.
bool CUserUnitsOfMeasureMgr::GetDistanceUnitSystem(std::u16string* unit) {
  if (unit && unit != &distanceUnitText_) *unit = distanceUnitText_;
  return distanceMetric_;
}

bool CUserUnitsOfMeasureMgr::GetSpeedUnitSystem(std::u16string* unit) {
  if (unit && unit != &speedUnitText_) *unit = speedUnitText_;
  return speedMetric_;
}

double CUserUnitsOfMeasureMgr::ConvertValue(uint32_t code, const std::u16string& from,
                                            const std::u16string& to, double& value, bool whole) {
  const SUnitDescriptor conversion = CatalogueConversion(code, from, to);
  // Scale and offset both 0 mean that there is no conversion; the value then comes back unchanged
  // and unrounded.
  if (conversion.Scale == 0.0f && conversion.Offset == 0.0f) return value;
  const double y = static_cast<double>(conversion.Scale) * value + static_cast<double>(conversion.Offset);
  // Four decimals, rounded to nearest (halves away from zero) in both directions, so that a
  // result a float step below a round number reads as that number. Cutting the fraction and
  // adding a step would turn 0.25 into 0.2501 and drop the fraction of every negative result.
  double r = std::round(y * 10000.0) / 10000.0;
  // The test looks at the integer part, so whole numbers start at 11: 10.7 stays 10.7, while 11.4
  // becomes 11.
  if (whole && std::fabs(std::trunc(y)) > 10) r = std::round(r);
  // Turns a negative zero, as left by rounding -0.00001, into a plain 0 that prints without a
  // minus sign.
  return r == 0.0 ? 0.0 : r;
}

double CUserUnitsOfMeasureMgr::ToBaseUnit(uint32_t code, const std::u16string& unit, double value) {
  const SUnitDescriptor& d = CatalogueUnitDescriptor(code, unit);
  // A scale of 0 cannot be divided by, so this fixed number is returned in place of a result.
  // Otherwise this undoes FromBaseUnit: with scale 1.8 and offset 32, 212 gives 100.
  if (d.Scale == 0.0f) return 999999999.0;
  return (value - static_cast<double>(d.Offset)) / static_cast<double>(d.Scale);
}

double CUserUnitsOfMeasureMgr::FromBaseUnit(uint32_t code, const std::u16string& unit, double value) {
  const SUnitDescriptor& d = CatalogueUnitDescriptor(code, unit);
  return value * static_cast<double>(d.Scale) + static_cast<double>(d.Offset);
}

const SUnitDescriptor* CUserUnitsOfMeasureMgr::GetUnitDescriptor(uint32_t code, const std::u16string& unit) {
  // Points at the catalogue's own descriptor, which the caller must not delete.
  return &CatalogueUnitDescriptor(code, unit);
}

double CUserUnitsOfMeasureMgr::ConvertFromUserUnit(std::u16string unit, const std::u16string& to,
                                                   double& value, const double* limit) {
  const bool distance = to == u"m" || to == u"km";
  const bool speed = to == u"km/h" || to == u"mph" || to == u"m/s" || to == u"ft/s";
  const uint32_t code = distance ? kDistance : speed ? kVelocity : 0;
  // Matters only when no unit is given: a limit above the value selects the larger unit. In the
  // metric system, 5 with a limit of 100 is read as 5 km, and without a limit as 5 m.
  const bool large = limit && *limit > value;
  if (unit.empty() && distance)
    unit = large ? (distanceMetric_ ? u"km" : u"mi") : (distanceMetric_ ? u"m" : u"ft");
  else if (unit.empty() && speed)
    unit = large ? (speedMetric_ ? u"km/h" : u"mph") : (speedMetric_ ? u"m/s" : u"ft/s");
  if (unit == to) return value;
  return ConvertValue(code, unit, to, value, true);
}

void CUserUnitsOfMeasureMgr::GetChannelUnit(SUnitAndDecimals& result, uint32_t code,
                                            const std::u16string& channelName) {
  std::string unit;
  int32_t decimals = 0;
  // An entry of the channel's own is used exactly as stored. Otherwise the code's default applies,
  // normalised and with clamped decimals.
  if (Profile().FindUnit(code, WStrToUtf8(channelName), unit, decimals)) {
    result.unit = Utf8ToWStr(unit);
    result.decimals = decimals;
    return;
  }
  GetUserUnit(result.unit, code, u"");
  result.decimals = GetUserDecimals(code, result.unit);
}

void CUserUnitsOfMeasureMgr::SetChannelUnit(uint32_t code, const std::u16string& channelName,
                                            const std::u16string& unit, int32_t decimals) {
  Profile().SetUnit(code, WStrToUtf8(channelName), WStrToUtf8(unit), decimals);
}

void CUserUnitsOfMeasureMgr::ReloadProfile() {
  Profile().Reload();
  Profile().Save();
}

void CUserUnitsOfMeasureMgr::ReloadProfileOnly() {
  Profile().Reload();
}

void CUserUnitsOfMeasureMgr::SaveProfile() {
  Profile().Save();
}

namespace {

// A unit belongs to the other system: not imperial under the imperial setting, imperial under
// the metric one.
bool OfOtherSystem(bool imperial, const std::string& unit) {
  // An empty unit counts as not imperial, so it is filled in under the imperial setting and left
  // empty under the metric one.
  return CUserUnitsOfMeasureMgr::IsImperialUnit(Utf8ToWStr(unit)) != imperial;
}

// Takes the current unit from the caller, because SetUnitSystem still needs the old text
// afterwards to choose its factor.
void ReplaceQuantityUnit(uint32_t quantity, bool imperial, const std::string& current, const char* metric,
                         const char* imperialUnit) {
  if (OfOtherSystem(imperial, current))
    Profile().SetQuantityUnitText(quantity, imperial ? imperialUnit : metric);
}

void ReplaceQuantityUnit(uint32_t quantity, bool imperial, const char* metric, const char* imperialUnit) {
  std::string current;
  Profile().FindQuantityUnitText(quantity, current);
  ReplaceQuantityUnit(quantity, imperial, current, metric, imperialUnit);
}

void ReplaceCodeUnit(uint32_t code, bool imperial, const char* metric, const char* imperialUnit) {
  std::string current;
  // This can be a unit from a fallback. If it is of the other system, the code gets an entry of
  // its own; the text setters change memory only, so a switch of system does not write the file
  // for every unit.
  Profile().FindDefaultUnitText(code, current);
  if (OfOtherSystem(imperial, current)) Profile().SetDefaultUnitText(code, imperial ? imperialUnit : metric);
}

}  // namespace

void CUserUnitsOfMeasureMgr::SetUnitSystem(bool imperial) {
  // The bracketed text is built from the plain one, so both have to be cleared together.
  bracketedDistanceUnitCache_.clear();
  distanceUnitCache_.clear();
  distanceFormatCache_.clear();
  std::string u;
  // Holds the unit from before the replacement. Switching to imperial with "km" stored puts "ft"
  // in the profile and takes 0.3048, whereas a stored "mi" is kept and takes 1609.344.
  Profile().FindQuantityUnitText(kDistance, u);
  ReplaceQuantityUnit(kDistance, imperial, u, "m", "ft");
  ReplaceCodeUnit(kPositionAccuracy, imperial, "m", "ft");
  ReplaceCodeUnit(kShockPosition, imperial, "mm", "in");
  ReplaceCodeUnit(kRideHeight, imperial, "mm", "in");
  ReplaceQuantityUnit(kPosition, imperial, "mm", "in");
  ReplaceCodeUnit(kAltitude, imperial, "m", "ft");
  if (imperial) {
    distanceFactor_ = u == "mi" ? 1609.344f : 0.3048f;
    shortLengthFactor_ = 25.4f;
    longDistanceFactor_ = 1.609344f;
  } else {
    distanceFactor_ = u == "km" ? 1000.0f : 1.0f;
    shortLengthFactor_ = 1.0f;
    longDistanceFactor_ = 1.0f;
  }
  // The factor is metres per user unit and is nonzero in every branch, so the inverse can be
  // taken. ToUserDistance multiplies by it.
  inverseDistanceFactor_ = 1.0f / distanceFactor_;
}

void CUserUnitsOfMeasureMgr::SetSpeedUnitSystem(bool imperial) {
  speedUnitCache_.clear();
  ReplaceQuantityUnit(kSpeed, imperial, "km/h", "mph");
  // Both speed quantities are switched together, so that they cannot end up in different systems.
  ReplaceQuantityUnit(kVelocity, imperial, "km/h", "mph");
  // 1 m/s is 3.6 km/h or 2.2369363 mph. The ratio below starts from ft/s in the imperial case: 88
  // ft/s times 0.6818182 is 60 mph.
  speedFactor_ = imperial ? 2.2369363f : 3.6f;
  speedRatio_ = imperial ? 0.6818182f : 3.6f;
  speedUnitKey_ = imperial ? 203 : 201;
  inverseSpeedFactor_ = 1.0f / speedFactor_;
  speedImperialFlag_ = imperial ? 1 : 0;
}

void CUserUnitsOfMeasureMgr::SetTemperatureUnitSystem(bool imperial) {
  ReplaceQuantityUnit(kTemperature, imperial, "C", "F");
  // The scale is applied before the offset: 100 C times 1.8 plus 32 is 212 F.
  temperatureScale_ = imperial ? 1.8f : 1.0f;
  temperatureOffset_ = imperial ? 32.0f : 0.0f;
  temperatureUnitKey_ = imperial ? 102 : 100;
}

void CUserUnitsOfMeasureMgr::SetPressureUnitSystem(bool imperial) {
  pressureUnitCache_.clear();
  ReplaceQuantityUnit(kPressure, imperial, "bar", "psi");
  // Factor and formats must change together: 2 bar is 29.0078 psi, shown as 29.01, or as 29 in the
  // coarse format.
  pressureFactor_ = imperial ? 14.5039f : 1.0f;
  pressureFormat_ = imperial ? u"%.2f" : u"%.3f";
  coarsePressureFormat_ = imperial ? u"%.0f" : u"%.1f";
}

const std::string& CUserUnitsOfMeasureMgr::GetSpeedUnitText() {
  // An empty cache means not read yet, so a profile without a speed unit is asked again on each
  // call.
  if (speedUnitCache_.empty()) {
    int32_t decimals = 0;
    Profile().FindDefaultUnit(kSpeed, speedUnitCache_, decimals);
  }
  return speedUnitCache_;
}

const std::string& CUserUnitsOfMeasureMgr::GetPressureUnitText() {
  if (pressureUnitCache_.empty()) Profile().FindQuantityUnitText(kPressure, pressureUnitCache_);
  return pressureUnitCache_;
}

const std::u16string& CUserUnitsOfMeasureMgr::GetDistanceUnitText() {
  if (distanceUnitCache_.empty()) {
    std::string unit;
    Profile().FindQuantityUnitText(kDistance, unit);
    distanceUnitCache_ = Utf8ToWStr(unit);
  }
  return distanceUnitCache_;
}

const std::u16string& CUserUnitsOfMeasureMgr::GetBracketedDistanceUnit() {
  if (bracketedDistanceUnitCache_.empty()) bracketedDistanceUnitCache_ = u"[" + GetDistanceUnitText() + u"]";
  return bracketedDistanceUnitCache_;
}

const std::u16string& CUserUnitsOfMeasureMgr::GetDistanceFormat() {
  if (distanceFormatCache_.empty()) {
    std::string unit;
    int32_t decimals = 0;
    Profile().FindQuantityUnit(kDistance, unit, decimals);
    // The doubled percent sign survives this first formatting: with 2 decimals the result is
    // "%.2f", which FormatDistance then applies to the value.
    WStrFormat(distanceFormatCache_, u"%%.%df", decimals);
  }
  return distanceFormatCache_;
}

double CUserUnitsOfMeasureMgr::ToUserDistance(double metres) {
  // With miles selected, 1609.344 m gives 1.
  return metres * static_cast<double>(inverseDistanceFactor_);
}

void CUserUnitsOfMeasureMgr::FormatDistance(std::u16string& text, double value) {
  // Values this close to zero are written by hand, since formatting -0.0000001 with 2 decimals
  // would give "-0.00" instead of "0.00". The value is not converted here and must already be in
  // the user's unit.
  if (-0.000001 < value && value < 0.000001) {
    std::string unit;
    int32_t decimals = 0;
    Profile().FindQuantityUnit(kDistance, unit, decimals);
    text = u"0";
    if (decimals != 0) text += u".";
    if (decimals > 0) text.append(static_cast<size_t>(decimals), u'0');
    return;
  }
  WStrFormat(text, GetDistanceFormat().c_str(), value);
}

// Stores what the manager answers for each code, so normalised units and clamped decimals replace
// the raw ones. The codes are copied out before the loop because SetDefaultUnit changes the
// profile, and it writes the file on every pass.
void CUnitProfile::WriteBackUserUnits() {
  CUserUnitsOfMeasureMgr& manager = CUserUnitsOfMeasureMgr::Instance();
  std::vector<uint32_t> codes;
  manager.GetConfiguredCodes(codes);
  for (const uint32_t code : codes) {
    std::u16string unit;
    manager.GetUserUnit(unit, code, u"");
    SetDefaultUnit(code, WStrToUtf8(unit), manager.GetUserDecimals(code, unit));
  }
}
