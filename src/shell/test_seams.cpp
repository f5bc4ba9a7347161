#include "shell/test_seams.h"

#include <cstdlib>

namespace pacewise::shell::test_seams {

bool compiled_in() {
#ifdef PACEWISE_TEST_SEAMS
  return true;
#else
  return false;
#endif
}

std::optional<std::string> value(const char* name) {
  if (!compiled_in()) return std::nullopt;
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  return std::string(text);
}

}  // namespace pacewise::shell::test_seams
