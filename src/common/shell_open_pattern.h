#pragma once
// The shell-open pattern ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ checked by hand, in time
// linear in the prefix and without recursion (a regex engine recurses once per character of
// ".+" and overflows the stack on a long target). \w is the ASCII word characters, so the
// answer never depends on a locale.
#include <cstddef>
#include <string_view>

namespace pacewise {

// Longer targets are refused before they are looked at: no address a page opens comes close.
inline constexpr std::size_t kMaxShellOpenTargetLength = 8192;

// True when the target matches the pattern, holds no line break or NUL (".+" would stop at a
// line break; what follows it would reach the handler unchecked) and is within the bound.
bool matches_shell_open_pattern(std::string_view target);

}  // namespace pacewise
