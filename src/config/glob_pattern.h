#pragma once
// Wildcard patterns of the grants and scopes: path patterns ("$HOME/**", "/tmp/**"), window
// labels ("main") and URL parts ("*"). "*" never crosses a '/' in a path; "**" is any depth.
#include <string_view>

namespace pacewise::config {

// One text against one pattern: '*' any run of characters, '?' one character, the rest literal.
// With `ignore_case`, ASCII letters compare without case (host names, Windows drive letters).
bool wildcard_match(std::string_view pattern, std::string_view text, bool ignore_case = false);

// An absolute, normalised path (see normal_absolute_path in path_scope.h) against a path pattern. Components
// are compared one by one: "**" stands for any number of components, but for at least one when
// it ends the pattern, so "/tmp/**" matches what lies below "/tmp" and not "/tmp" itself.
bool path_pattern_match(std::string_view pattern, std::string_view path);

}  // namespace pacewise::config
