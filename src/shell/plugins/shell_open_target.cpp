/*
 * Decides by handing the whole target unchanged to the pattern matcher in common.
 */
#include "shell/plugins/shell_open_target.h"

#include "common/shell_open_pattern.h"

namespace pacewise::shell {

bool shell_open_target_allowed(const std::string& target) {
  return matches_shell_open_pattern(target);
}

}  // namespace pacewise::shell
