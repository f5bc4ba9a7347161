#pragma once
// The addresses of the page origin's scheme and of the asset protocol, read into the paths they
// name. Percent escapes are decoded; a broken escape or an escaped NUL names nothing.
#include <optional>
#include <string>
#include <string_view>

namespace pacewise::shell {

// `text` with each "%XY" turned into its byte; nullopt for a '%' without two hex digits after
// it or for "%00".
std::optional<std::string> percent_decode(std::string_view text);

// "{origin}/{path}" (query and fragment dropped, "/" for none) decoded; nullopt for another
// origin.
std::optional<std::string> page_request_path(std::string_view uri, std::string_view origin);

// "{scheme}://localhost/{percent-encoded absolute path}" to the path, query and fragment
// dropped; nullopt for another host or a broken escape.
std::optional<std::string> asset_request_path(std::string_view uri, std::string_view scheme);

}  // namespace pacewise::shell
