#pragma once
// The math channels a ".drk" import adds of its own: kinds 1-5 by device code, 6-11 for the
// boost-limit evaluation and 12 for the limiter evaluation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/drk/loader/math_definition.h"
#include "parsers/drk/loader/run_gearing.h"

// What a definition is built from, found in the file's measures and first run.
struct BuiltInSources {
  bool hasEngineSpeed = false;  // first measure of sensor code 77
  std::string engineSpeedName;
  int16_t engineSpeedRateCode = 0;
  float engineSpeedParameter1 = 0;  // after the side effects below
  bool hasCode0 = false;            // first measure of sensor code 0
  std::string code0Name;
  bool hasSpeed = false;   // a measure named exactly "Speed"
  bool hasEngine = false;  // a measure named exactly "Engine"
  int16_t engineRateCode = 0;
  uint32_t smallTeeth = RunGearing{}.smallTeeth;
  uint32_t largeTeeth = RunGearing{}.largeTeeth;
  float wheelMm = RunGearing{}.wheelMm;
  std::string speedUnitText;
  float speedFactor = 3.6f;  // the user's speed unit per m/s
};

// The kinds the loader asks for after the measures, by the file's device code.
std::vector<int> BuiltInKindsForDevice(uint32_t deviceCode);

// Gearing of the first run record, defaulted as GearingWithDefaults does.
void ApplyGearing(BuiltInSources& sources, uint32_t teethA, uint32_t teethB, float wheelMm);

// The definition of kind, or none when the kind is unknown or a source is missing (kind 1 also
// when a "Speed" measure exists).
std::optional<DrkMathDefinition> BuildBuiltInDefinition(int kind, const BuiltInSources& sources);

// Written through the log facade when a kind cannot be added.
inline constexpr std::u16string_view kWrongMathChannelInsertion =
    u"VANTOR: Wrong math channel insertion attempt!\n";
