#include "shell/plugins/shell_open_target.h"

#include <regex>

namespace pacewise::shell {

bool shell_open_target_allowed(const std::string& target) {
  // ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ with \w spelled out as ASCII word characters, so
  // the result never depends on a locale.
  static const std::regex pattern("^((mailto:[A-Za-z0-9_]+)|(tel:[A-Za-z0-9_]+)|(https?://[A-Za-z0-9_]+)).+",
                                  std::regex::ECMAScript);
  return std::regex_search(target, pattern);
}

}  // namespace pacewise::shell
