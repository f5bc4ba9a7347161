#pragma once
// Which targets the shell plugin's "open" accepts: mail, telephone and web addresses only.
#include <string>

namespace pacewise::shell {

bool shell_open_target_allowed(const std::string& target);

}  // namespace pacewise::shell
