/*
 * Turns a kind number and the sources gathered from a file into a complete math definition, or
 * into nothing when a source that kind needs is absent. The caller fills the sources first, with
 * ApplyGearing supplying teeth and wheel; BuildBuiltInDefinition then checks them, copies the
 * fixed values of the kind's table row and writes the formula as text with channel names and
 * numbers already in place. No state is kept between calls, so equal sources give equal
 * definitions.
 */
#include "parsers/drk/math/builtin_channels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "os/classic_locale.h"

namespace {

constexpr float kOneOverGravity = 0.10197162f;  // 1 / 9.80665

// Clears the whole field and copies at most N - 1 bytes, so longer text is cut and the last byte
// stays NUL.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Keeps the float's bit pattern instead of converting its value: 85.0f becomes 0x42AA0000, not 85.
uint32_t FloatWord(float v) {
  uint32_t w;
  std::memcpy(&w, &v, 4);
  return w;
}

// The wheel in whole millimetres as the formula text writes it: truncated, and a run record's
// value beyond an int (or not a number) at the nearest edge (0), never a conversion without a
// result.
int WholeMillimetres(float mm) {
  if (std::isnan(mm)) return 0;
  // The largest int has no exact float, so the test is against 2^31 itself and must include
  // equality.
  if (mm >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (mm < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(mm);
}

// The classic locale makes %.4f write a decimal point whatever the user's locale; a comma would
// change the formula text. Results beyond 511 characters are cut.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  os::ScopedClassicLocale classic;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

struct KindRow {
  const char* name;
  int16_t measureKind;
  float low;
  float high;
  int32_t speedReference;
  int32_t letter0;
  int32_t letter1;
  uint8_t byte113;
};

// Kinds 1 to 12 in order.
constexpr KindRow kKinds[] = {
    {"Speed", 3, 0, 85, 1, 19, 0, 2},      {"CVT", 1, 0, 6, 1, 70, 0, 2},
    {"Drive", 1, 0, 130, 1, 71, 0, 2},     {"Linear", 1, -1, 3, 1, 2, 11, 2},
    {"SpeedCalc", 3, 0, 200, 1, 19, 0, 2}, {"FlagFIA", 8, -1, 2, 0, 0, 0, 2},
    {"LimitFIA", 8, -1, 2, 0, 0, 0, 2},    {"ValFIA", 8, -1, 2, 0, 0, 0, 2},
    {"IntegFIA", 8, 0, 20, 0, 0, 0, 2},    {"Ctr30FIA", 8, 0, 30, 0, 0, 0, 0},
    {"Ctr100FIA", 8, 0, 100, 0, 0, 0, 0},  {"FMI_Limiter", 8, 0, 100, 0, 0, 0, 3},
};

}  // namespace

std::vector<int> BuiltInKindsForDevice(uint32_t deviceCode) {
  switch (deviceCode) {
    case 48:
    case 56:
    case 59:
    case 60:
      return {1, 2, 3, 4};
    case 18:
    case 70:
    case 317:
    case 318:
      return {5};
    default:
      return {};
  }
}

void ApplyGearing(BuiltInSources& sources, uint32_t teethA, uint32_t teethB, float wheelMm) {
  const RunGearing g = GearingWithDefaults(teethA, teethB, wheelMm);
  sources.smallTeeth = g.smallTeeth;
  sources.largeTeeth = g.largeTeeth;
  sources.wheelMm = g.wheelMm;
}

std::optional<DrkMathDefinition> BuildBuiltInDefinition(int kind, const BuiltInSources& s) {
  if (kind < 1 || kind > 12) return std::nullopt;
  if ((kind == 1 || kind == 4 || kind == 5) && !s.hasEngineSpeed) return std::nullopt;
  if ((kind == 2 || kind == 3) && !(s.hasEngineSpeed && s.hasCode0)) return std::nullopt;
  if (kind == 12 && !s.hasEngine) return std::nullopt;
  if (kind == 1 && s.hasSpeed) return std::nullopt;

  // The rows start at kind 1, and the range check above keeps this index inside the table.
  const KindRow& row = kKinds[kind - 1];
  DrkMathDefinition d;
  d.Init();
  CopyText(d.name, row.name);
  d.enabled = 1;
  d.replace = 0;
  d.filterFlags = 0;
  d.kind = row.measureKind;
  d.wordA = FloatWord(row.low);
  d.wordB = FloatWord(row.high);
  d.speedReference = row.speedReference;
  d.letterCode[0] = row.letter0;
  d.letterCode[1] = row.letter1;
  d.sensorByte113 = row.byte113;
  // Kinds 1 to 5 run at the rate of the engine speed measure they read, 12 at that of "Engine"; 6
  // to 11 have a fixed code.
  d.rateCode = kind <= 5 ? s.engineSpeedRateCode : kind <= 11 ? 5 : s.engineRateCode;

  const char* engine = s.engineSpeedName.c_str();
  const char* code0 = s.code0Name.c_str();
  const int wheel = WholeMillimetres(s.wheelMm);
  const auto small = static_cast<int>(s.smallTeeth);
  const auto large = static_cast<int>(s.largeTeeth);
  std::string unit;
  std::string formula;
  switch (kind) {
    case 1:
      unit = s.speedUnitText;
      // Dividing by 60000 takes turns per minute times millimetres to metres per second. With 10
      // and 20 teeth, a 1000 mm wheel and factor 3.6, a reading of 6000 gives 0.1 * 10 * 1000 *
      // 3.6 / 20 = 180.
      formula = Format("(%s / 60000) * %d * %d * %.4f / %d", engine, small, wheel,
                       static_cast<double>(s.speedFactor), large);
      break;
    case 2:
      formula = Format("%s / %s", code0, engine);
      break;
    case 3:
      unit = "%";
      // Readings of 6000 for code0 and 4500 for engine give (1 - 1500 / 6000) * 100 = 75.
      formula = Format("(1 - ((%s - %s) / %s)) * 100", code0, engine, code0);
      break;
    case 4:
      unit = "g";
      formula = Format("(deriv((((%s / 60000) * %d) * %d) / %d) * %.4f)", engine, small, wheel, large,
                       static_cast<double>(kOneOverGravity));
      break;
    case 5:
      unit = s.speedUnitText;
      formula = Format("%s / %.4f", engine, static_cast<double>(s.engineSpeedParameter1));
      break;
    case 12:
      formula = "LimiterFMI";
      break;
    default:
      // Kinds 6 to 11 carry their own name as the whole formula.
      formula = row.name;
      break;
  }
  CopyText(d.unit, unit);
  CopyText(d.formula, formula);
  return d;
}
