#pragma once
// The gearing of a run record that turns engine speed into road speed: the smaller and the
// larger of its two tooth counts and its wheel circumference in mm. Each 0 takes its default
// on its own, so one missing count keeps the other.
#include <algorithm>
#include <cstdint>

struct RunGearing {
  uint32_t smallTeeth = 18;
  uint32_t largeTeeth = 80;
  float wheelMm = 1524;
};

inline RunGearing GearingWithDefaults(uint32_t teethA, uint32_t teethB, float wheelMm) {
  const RunGearing defaults;
  const uint32_t small = std::min(teethA, teethB);
  const uint32_t large = std::max(teethA, teethB);
  return {small == 0 ? defaults.smallTeeth : small, large == 0 ? defaults.largeTeeth : large,
          wheelMm == 0 ? defaults.wheelMm : wheelMm};
}
