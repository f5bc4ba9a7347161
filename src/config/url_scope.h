#pragma once
// Address scopes of the HTTP plugin: {"url": pattern} members such as "https://*:*".
#include <string_view>
#include <vector>

#include "config/access_grants.h"

namespace pacewise::config {

// One address against one pattern "{scheme}://{host}[:{port}][{path}]": the scheme literally,
// host and port as wildcards ("*" also takes the scheme's default port, a pattern without a
// port only takes the default), the path as a wildcard, any path when the pattern has none.
// The address is parsed the way the HTTP client parses it (libcurl's URL parser).
bool url_pattern_match(std::string_view pattern, std::string_view url);

// At least one allowed member matches and no denied member does.
bool url_scopes_allow(const std::vector<Scope>& scopes, std::string_view url);

}  // namespace pacewise::config
