// The hand check of the shell-open pattern against the pattern itself, run by std::regex on
// inputs short enough for its recursion: both must agree on every target.
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "common/shell_open_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string target(reinterpret_cast<const char*>(data), size);
  const bool checked = pacewise::matches_shell_open_pattern(target);
  if (size > 512) return 0;
  static const std::regex pattern("^((mailto:[A-Za-z0-9_]+)|(tel:[A-Za-z0-9_]+)|(https?://[A-Za-z0-9_]+)).+",
                                  std::regex::ECMAScript);
  const bool breaks = target.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
  const bool expected = !breaks && std::regex_search(target, pattern);
  if (checked != expected) __builtin_trap();
  return 0;
}
