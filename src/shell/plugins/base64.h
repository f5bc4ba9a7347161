#pragma once
// Base64 (RFC 4648, standard alphabet, padded): how binary data crosses the command bridge.
#include <optional>
#include <string>
#include <string_view>

namespace pacewise::shell {

std::string base64_encode(std::string_view bytes);
// nullopt for text that is not padded standard Base64; blanks and line breaks are not accepted.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace pacewise::shell
