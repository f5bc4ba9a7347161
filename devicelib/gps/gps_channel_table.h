#pragma once
// The fixed vocabulary of the resampled GPS channels: 15 rows of names, units and measured-object
// codes, built once per process, and the channel lists that ComputeChannels fills.
#include <cstdint>
#include <string>
#include <vector>

#include "core/parser/gps_trace.h"

class CGPSSamples;

inline constexpr size_t kGpsFloatChannelCount = 13;
inline constexpr size_t kGpsDeclaredFloatChannels = 11;
inline constexpr size_t kGpsDoubleChannelCount = 2;

// Builds the table and its name index on first use (thread-safe); the rows never move.
void GpsChannelTable();
const std::vector<GpsChannelInfo>& GetGpsChannelTable();
// The row with exactly this name, or null.
const GpsChannelInfo* FindGpsChannelInfo(const std::u16string& name);
// Names of float entries 0 to 10 and double entries 0 and 1; the empty text for other indices.
std::string GpsFloatChannelName(uint32_t index);
std::string GpsDoubleChannelName(uint32_t index);
// Gives empty lists their 13 and 2 entries and (re)sets the rows and declared ranges; lists of
// another size are left alone. Values and observed extremes are kept.
void DeclareGpsChannels(const CGPSSamples* source, std::vector<GpsFloatChannel>& floats,
                        std::vector<GpsDoubleChannel>& doubles);
