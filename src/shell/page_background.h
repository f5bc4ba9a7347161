#pragma once
// The page's background colour (the stylesheet's --bg-primary). The window and the web view
// paint it before the page's first frame, so a start never flashes white.
namespace pacewise::shell {

inline constexpr const char* kPageBackground = "#0f0f1a";

}  // namespace pacewise::shell
