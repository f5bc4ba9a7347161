#pragma once
// Seams for the desktop tests, compiled in only when PACEWISE_TEST_SEAMS is on (the debug
// preset). In other builds every seam reads as unset and neither the seams' code nor their
// names are in the program. See tests/desktop/README.md.
#include <optional>
#include <string>

namespace pacewise::shell::test_seams {

#ifdef PACEWISE_TEST_SEAMS
inline constexpr bool kCompiledIn = true;
// The value of the seam's environment variable, when it is set.
std::optional<std::string> value(const char* name);
// A crash writes the crashing thread's name and stack to standard error before the process
// ends by the signal as before: a test that sees the program die can say where.
void print_stack_on_crash();
#define PACEWISE_TEST_SEAM(name) ::pacewise::shell::test_seams::value(name)
#else
inline constexpr bool kCompiledIn = false;
#define PACEWISE_TEST_SEAM(name) std::optional<std::string>()
inline void print_stack_on_crash() {}
#endif

}  // namespace pacewise::shell::test_seams
