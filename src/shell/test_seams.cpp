#include "shell/test_seams.h"

#include <cstdlib>

namespace pacewise::shell::test_seams {

#ifdef PACEWISE_TEST_SEAMS
std::optional<std::string> value(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  return std::string(text);
}
#endif

}  // namespace pacewise::shell::test_seams
