#pragma once
#include <string>

namespace pacewise {

// Ends the process after writing `text` as one line to standard error.
[[noreturn]] void fatal_error(const std::string& text);

}  // namespace pacewise
