#pragma once
// The import's diagnostics: one line per event on standard error.
#include <string_view>

namespace pacewise::fof {

// Writes the line and a line feed in one write, so lines of concurrent tasks never interleave.
void diagnostic_line(std::string_view line);

}  // namespace pacewise::fof
