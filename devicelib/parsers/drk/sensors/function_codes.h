#pragma once
// The measured-object code of a DRK measure, from its sensor code, its units text and its name.
#include <cstdint>
#include <string_view>

// code is 0 first; true when a rule settled it, false when the work ended without one (the
// case that logs its diagnostic line).
bool GetFID(int16_t sensorCode, std::string_view name, std::u16string_view units, uint32_t& code);
