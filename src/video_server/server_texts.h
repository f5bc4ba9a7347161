#pragma once
// Texts of the answers that every path of the server sends.
#include <string>
#include <string_view>

namespace pacewise {

// The head of a plain-text answer whose body is `reason` itself.
std::string plain_response_head(int code, std::string_view reason);

// The system's text for an errno value.
std::string system_error_text(int error_number);

}  // namespace pacewise
