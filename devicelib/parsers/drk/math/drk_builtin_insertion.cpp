// Adding or updating the built-in math channels of a loaded file.
#include <cstring>
#include <string>

#include "foundation/log/log.h"
#include "os/char_classes.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/math/builtin_channels.h"
#include "units/units_manager.h"

namespace {

// A name may fill its field without a terminator, so the length is bounded by the field size.
std::string NameOf(const CDRK& file, int32_t i) {
  const char* text = reinterpret_cast<const char*>(file.Measure(i) + drk::measure::kName);
  return std::string(text, strnlen(text, drk::measure::kNameSize));
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (os::AsciiToLower(static_cast<unsigned char>(a[i])) !=
        os::AsciiToLower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// Gathers the sources from the measures and the first run, builds the definition, then adds the
// channel or updates the one already there, and evaluates it if asked. False means that no usable
// channel resulted.
bool CDRK::AssicuraPresenzaCanaleMatematico(int kind, bool evaluate) {
  BuiltInSources sources;
  int32_t engineSpeed = -1;
  for (int32_t i = 0; i < MeasureCount(); ++i) {
    const int16_t code = drk::Load<int16_t>(Measure(i), drk::measure::kSensorCode);
    const std::string name = NameOf(*this, i);
    // The first measure of code 77 wins, and likewise the first of code 0 below; later ones are
    // ignored.
    if (code == 77 && engineSpeed < 0) engineSpeed = i;
    if (code == 0 && !sources.hasCode0) {
      sources.hasCode0 = true;
      sources.code0Name = name;
    }
    // These two names must match in case as well, unlike the search for an existing channel
    // further down.
    if (name == "Speed") sources.hasSpeed = true;
    if (name == "Engine") {
      sources.hasEngine = true;
      sources.engineRateCode = drk::Load<int16_t>(Measure(i), drk::measure::kRateCode);
    }
  }
  if (engineSpeed >= 0) {
    uint8_t* m = Measure(engineSpeed);
    sources.hasEngineSpeed = true;
    sources.engineSpeedName = NameOf(*this, engineSpeed);
    sources.engineSpeedRateCode = drk::Load<int16_t>(m, drk::measure::kRateCode);
    sources.engineSpeedParameter1 = drk::Load<float>(m, drk::measure::kParameters);
  }
  // Without a complete first run record the gearing keeps the defaults set in BuiltInSources.
  if (RunCount() > 0 && runs_.size() >= drk::kRunSize) {
    const uint8_t* run = Run(0);
    ApplyGearing(sources, drk::Load<uint32_t>(run, 2), drk::Load<uint32_t>(run, 6),
                 drk::Load<float>(run, 10));
  }
  CUserUnitsOfMeasureMgr& units = CUserUnitsOfMeasureMgr::Instance();
  sources.speedUnitText = units.GetSpeedUnitText();
  const float* inverse = units.GetInverseSpeedFactor();
  // The stored factor is the inverse of the one the formula needs: about 0.2778 gives 3.6. A null
  // or zero factor falls back to 1, which also avoids dividing by zero.
  sources.speedFactor = inverse && *inverse != 0 ? 1.0f / *inverse : 1.0f;

  // An existing "Speed" measure is an ordinary reason to leave kind 1 out, so that case returns
  // false without a log entry.
  const bool speedStops = kind == 1 && sources.hasSpeed && sources.hasEngineSpeed;
  // This first build is only a trial. It must come before the parameter changes below, so that a
  // refused kind leaves the file's bytes untouched.
  if (!BuildBuiltInDefinition(kind, sources)) {
    if (!speedStops)
      LogMessage(0, 6, nullptr, __LINE__, "CDRK::AssicuraPresenzaCanaleMatematico", u"%s",
                 kWrongMathChannelInsertion.data());
    return false;
  }
  // Only a channel that is built touches the engine speed measure's parameters.
  if (engineSpeed >= 0 && (kind == 1 || kind == 5)) {
    uint8_t* m = Measure(engineSpeed);
    float parameters[5];
    std::memcpy(parameters, m + drk::measure::kParameters, sizeof parameters);
    if (kind == 1 && parameters[1] == 0) parameters[1] = 4;
    // A first parameter of 6000, for example, becomes 40, and the kind 5 formula then divides by
    // 40.0000.
    if (kind == 5 && parameters[0] > 1000) parameters[0] = 40;
    std::memcpy(m + drk::measure::kParameters, parameters, sizeof parameters);
    // The second build reads this value, so it has to follow the change just written to the
    // measure.
    sources.engineSpeedParameter1 = parameters[0];
  }
  const auto definition = BuildBuiltInDefinition(kind, sources);
  if (!definition) return false;
  int32_t found = -1;
  // The search starts after the stored measures, so a recorded measure of the same name is never
  // taken for the channel and overwritten.
  for (int32_t i = std::max(StoredCount(), 0); i < MeasureCount() && found < 0; ++i)
    if (SameIgnoringCase(NameOf(*this, i), definition->name)) found = i;
  if (found < 0) {
    if (!AddMathMeasure(*definition, true, static_cast<int16_t>(kind))) return false;
    // The new measure is taken to be the last one, so the count is read after the add.
    found = MeasureCount() - 1;
  } else {
    // An existing channel gets only the new formula; its unit, range and other settings stay as
    // they are.
    std::memcpy(Measure(found) + drk::measure::kFormula, definition->formula, drk::measure::kTextSize);
    // A FIA channel stored at another rate is replaced by one at the FIA rate, at the end.
    if (kind >= 6 && kind <= 11 &&
        drk::Load<int16_t>(Measure(found), drk::measure::kRateCode) != definition->rateCode) {
      if (RemoveMeasure(found) != 0 || !AddMathMeasure(*definition, true, static_cast<int16_t>(kind)))
        return false;
      // The removal makes the old index stale, so the channel is looked up again by name.
      found = -1;
      for (int32_t i = std::max(StoredCount(), 0); i < MeasureCount() && found < 0; ++i)
        if (SameIgnoringCase(NameOf(*this, i), definition->name)) found = i;
      if (found < 0) return false;
      std::memcpy(Measure(found) + drk::measure::kFormula, definition->formula, drk::measure::kTextSize);
    }
  }
  // The result reports that the channel is present; the outcome of the evaluation does not affect
  // it.
  if (evaluate) ProcessMeasure(found, false);
  return true;
}
