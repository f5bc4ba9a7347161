#pragma once
// Unicode text operations of the import, on UTF-8 text, backed by ICU so that case mapping
// and white space follow the Unicode tables rather than the C locale.
#include <string>
#include <string_view>

namespace pacewise::fof {

// Full Unicode lower-casing (language-neutral, so "İ" becomes "i̇" and "ẞ" becomes "ß").
std::string unicode_lower(std::string_view utf8);

// Drops leading and trailing characters with the Unicode White_Space property.
std::string trim_unicode_white_space(std::string_view utf8);

}  // namespace pacewise::fof
