#pragma once
// Seams for the desktop tests, compiled in only when PACEWISE_TEST_SEAMS is on (the debug
// preset). In other builds every seam reads as unset. See tests/desktop/README.md.
#include <optional>
#include <string>

namespace pacewise::shell::test_seams {

bool compiled_in();
// The value of the seam's environment variable, when seams are compiled in and it is set.
std::optional<std::string> value(const char* name);

}  // namespace pacewise::shell::test_seams
