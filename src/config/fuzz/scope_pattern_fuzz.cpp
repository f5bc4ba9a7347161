// The glob and path-pattern matchers on arbitrary patterns and paths: the input is split at its
// first NUL into a pattern and a text. Nothing may crash or take long (the per-input time-out
// finds that), however many "**" a pattern holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/glob_pattern.h"
#include "config/shell_open_scope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  pacewise::config::wildcard_match(pattern, text);
  pacewise::config::wildcard_match(pattern, text, true);
  pacewise::config::path_pattern_match(pattern, text);
  pacewise::config::shell_open_allowed(input);
  return 0;
}
