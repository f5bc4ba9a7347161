/*
 * Reports a last line and exits with code 1, running no destructors or exit handlers.
 */
#include "lib/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace pacewise {

void fatal_error(const std::string& text) {
  std::fprintf(stderr, "pacewise: %s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace pacewise
