/*
 * Answers whether a target may be opened, leaving the decision to the shared matcher.
 */
#include "config/shell_open_scope.h"

#include "common/shell_open_pattern.h"

namespace pacewise::config {

bool shell_open_allowed(std::string_view target) {
  return matches_shell_open_pattern(target);
}

}  // namespace pacewise::config
