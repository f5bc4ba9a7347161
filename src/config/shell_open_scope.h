#pragma once
// The targets that the shell-open operation accepts: mail, telephone and web addresses.
#include <string_view>

namespace pacewise::config {

inline constexpr const char* kShellOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

bool shell_open_allowed(std::string_view target);

}  // namespace pacewise::config
