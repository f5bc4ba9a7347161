/*
 * Tests a link target by its length, forbidden characters, scheme and the first characters after
 * the scheme.
 */
#include "common/shell_open_pattern.h"

namespace pacewise {

namespace {

bool is_word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool matches_shell_open_pattern(std::string_view target) {
  if (target.size() > kMaxShellOpenTargetLength) return false;
  if (target.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  // Stays 0 when no scheme fits, which refuses the target. For "tel:" it is 4, so "tel:1" is too
  // short and "tel:12" passes.
  std::size_t prefix = 0;
  for (std::string_view scheme : {"mailto:", "tel:", "https://", "http://"}) {
    if (target.starts_with(scheme)) {
      prefix = scheme.size();
      break;
    }
  }
  // One word character at least, then ".+": at least one more character.
  return prefix > 0 && target.size() >= prefix + 2 && is_word_character(target[prefix]);
}

}  // namespace pacewise
