#pragma once
// Hands a fix of a GPS tag to its source.
#include <cstdint>

#include "core/parser/gps_trace.h"

// True only when the source stored the fix with its own logger time.
bool AddFixToSource(IRkGpsTrace& source, uint64_t referenceTimeUs, const GpsFixRecord& fix);
