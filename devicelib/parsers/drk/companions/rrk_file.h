#pragma once
// The ".rrk" companion of a ".drk": sections of a HEAD record followed by NSOL records, each
// NSOL record carrying one 56-byte GPS fix. The logger time restarts in every section; the
// reader makes the times of the whole file run on.
#include <string>
#include <vector>

#include "core/parser/gps_trace.h"

// Clears fixes first. False when the file cannot be opened or a section does not start with
// its HEAD and NSOL headers; the fixes read before that stay in the list.
bool ReadRrkFile(const std::u16string& path, std::vector<GpsFixRecord>& fixes);
