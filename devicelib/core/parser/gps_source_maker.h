#pragma once
// How the parser base gets a new, empty GPS source for a fix kind without knowing the GPS
// classes: the GPS processing defines MakeGpsSource.
#include <cstdint>
#include <memory>
#include <string>

#include "core/parser/gps_trace.h"

inline constexpr int kGpsSourceSingle = 1;    // 56-byte fixes
inline constexpr int kGpsSourceDouble = 100;  // double-precision fixes

// An empty source of that kind named name, or null for any other kind. fileStart only serves the
// source's statistics, to tell file offsets; null when the fixes do not come from a file in memory.
std::unique_ptr<IRkGpsTrace> MakeGpsSource(int kind, const uint8_t* fileStart, const std::u16string& name);
