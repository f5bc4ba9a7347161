#include "config/shell_open_scope.h"

#include <regex>
#include <string>

namespace pacewise::config {

bool shell_open_allowed(std::string_view target) {
  static const std::regex pattern(kShellOpenPattern, std::regex::ECMAScript);
  // '.' of the pattern stops at line breaks; a target carrying one is refused outright.
  if (target.find_first_of("\r\n") != std::string_view::npos || target.find('\0') != std::string_view::npos) {
    return false;
  }
  return std::regex_search(std::string(target), pattern);
}

}  // namespace pacewise::config
