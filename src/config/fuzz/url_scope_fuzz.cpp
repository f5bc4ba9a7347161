// Address patterns against addresses: the input is split at its first NUL into a pattern and an
// address. A denied pattern wins over the same pattern allowed, and an address a pattern with a
// plain scheme and host lets through is one the HTTP client would send to that host.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/ascii_text.h"
#include "config/url_scope.h"

namespace {

using namespace pacewise;

void check(bool ok) {
  if (!ok) std::abort();
}

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart what) {
  char* text = nullptr;
  if (curl_url_get(url, what, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// Scheme and host as the HTTP client's transfer reads the address (CURLOPT_URL guesses a
// missing scheme).
std::optional<std::pair<std::string, std::string>> client_target(const std::string& url) {
  std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK)
    return std::nullopt;
  auto scheme = part(parsed.get(), CURLUPART_SCHEME);
  auto host = part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  return std::make_pair(*scheme, *host);
}

bool plain(std::string_view text) {
  return !text.empty() && text.find_first_of("*?[]\\") == std::string_view::npos;
}

Scope scope_of(std::string_view pattern, bool denied_too) {
  Scope scope;
  scope.allowed.push_back(nlohmann::json{{"url", std::string(pattern)}});
  if (denied_too) scope.denied.push_back(nlohmann::json{{"url", std::string(pattern)}});
  return scope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;  // addresses of a page's requests; longer only slows the search
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string_view pattern = input.substr(0, split);
  const std::string url(input.substr(split + 1));

  const bool matches = config::url_pattern_match(pattern, url);
  check(config::url_scopes_allow({scope_of(pattern, false)}, url) == matches);
  check(!config::url_scopes_allow({scope_of(pattern, true)}, url));
  if (!matches) return 0;
  check(!config::url_scopes_allow({scope_of("https://*:*", false), scope_of(pattern, true)}, url));

  check(url.find('\0') == std::string::npos);
  const std::size_t sep = pattern.find("://");
  const std::string_view scheme = pattern.substr(0, sep);
  std::string_view host = pattern.substr(sep + 3);
  host = host.substr(0, host.find('/'));
  if (host.find('[') == std::string_view::npos) host = host.substr(0, host.rfind(':'));
  if (!plain(scheme) || !plain(host)) return 0;
  auto target = client_target(url);
  check(target.has_value());
  check(equals_ignoring_ascii_case(target->first, scheme));
  check(equals_ignoring_ascii_case(target->second, host));
  return 0;
}
