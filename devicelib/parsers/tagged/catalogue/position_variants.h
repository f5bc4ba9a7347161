#pragma once
// The position variants of a few function families (shock, ride height and suspension
// velocities, brake pressure, speed, temperature, off time): the codes a family offers at other
// positions, with the code detail values that name a wheel or an axle.
#include <cstdint>
#include <span>

struct SPositionVariantEntry {
  int32_t value;  // a code detail value: front/rear in bits 25-26, left/right in bits 23-24
  const char* name;
};

struct SPositionVariant {
  int32_t position;
  const char* name;
  int32_t countA;
  const SPositionVariantEntry* listA;
  int32_t first;
  int32_t second;
  int32_t countB;
  const SPositionVariantEntry* listB;
};

// The variants of the function family row with this code (empty for most rows).
std::span<const SPositionVariant> PositionVariantsOf(uint32_t familyCode);
