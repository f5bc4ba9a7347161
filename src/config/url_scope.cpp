/*
 * Decides whether an address may be requested by testing it against the allowed and denied
 * patterns of a list of scopes. url_scopes_allow passes scope members to members_match, which
 * calls url_pattern_match for one pattern at a time. There the pattern is split by hand, because
 * its wildcards need not form a valid address, while the address goes through libcurl; the parts
 * are then compared one by one. Text that cannot be parsed on either side counts as no match, so
 * an unreadable address is refused.
 */
#include "config/url_scope.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "config/glob_pattern.h"

namespace pacewise::config {

namespace {

struct ParsedUrl {
  std::string scheme;
  std::string host;
  std::optional<std::string> port;  // only when written in the address
  std::string path;
};

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> url_part(CURLU* url, CURLUPart what, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, what, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

std::optional<ParsedUrl> parse_url(std::string_view text) {
  // c_str() below would end at an embedded NUL, and the check would then judge a shorter address
  // than the one given.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  std::string owned(text);
  if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  ParsedUrl parsed;
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  parsed.scheme = *scheme;
  parsed.host = *host;
  // The flag makes libcurl leave out a port equal to the scheme's default, so an https address
  // gives none with or without :443, but 8443 with :8443.
  parsed.port = url_part(url.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
  parsed.path = url_part(url.get(), CURLUPART_PATH).value_or("/");
  return parsed;
}

struct UrlPattern {
  std::string scheme;
  std::string host;
  std::optional<std::string> port;
  std::optional<std::string> path;
};

std::optional<UrlPattern> parse_pattern(std::string_view text) {
  auto sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  UrlPattern pattern;
  pattern.scheme = std::string(text.substr(0, sep));
  std::string_view rest = text.substr(sep + 3);
  auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) pattern.path = std::string(rest.substr(slash));
  auto colon = authority.rfind(':');
  // A last colon inside brackets belongs to an IPv6 host: "[::1]" has no port and "[::1]:8080" has
  // port 8080, while "*:*" splits into host "*" and port "*".
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    pattern.port = std::string(authority.substr(colon + 1));
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  pattern.host = std::string(authority);
  return pattern;
}

bool members_match(const std::vector<nlohmann::json>& members, std::string_view url) {
  return std::any_of(members.begin(), members.end(), [&](const nlohmann::json& member) {
    // A member that is not an object, or whose url is missing or not a string, matches nothing
    // instead of throwing.
    auto it = member.find("url");
    return it != member.end() && it->is_string() && url_pattern_match(it->get<std::string>(), url);
  });
}

}  // namespace

bool url_pattern_match(std::string_view pattern_text, std::string_view url_text) {
  auto pattern = parse_pattern(pattern_text);
  auto url = parse_url(url_text);
  if (!pattern || !url) return false;
  if (!wildcard_match(pattern->scheme, url->scheme, true)) return false;
  if (!wildcard_match(pattern->host, url->host, true)) return false;
  if (pattern->port) {
    if (url->port && !wildcard_match(*pattern->port, *url->port)) return false;
    // No port here means the scheme's default, which only the exact text "*" accepts.
    if (!url->port && *pattern->port != "*") return false;
  } else if (url->port) {
    return false;
  }
  return !pattern->path || wildcard_match(*pattern->path, url->path);
}

bool url_scopes_allow(const std::vector<Scope>& scopes, std::string_view url) {
  bool allowed = false;
  // An allowed match does not end the loop, because a later scope may still deny the address. An
  // empty list allows nothing.
  for (const Scope& scope : scopes) {
    if (members_match(scope.denied, url)) return false;
    allowed = allowed || members_match(scope.allowed, url);
  }
  return allowed;
}

}  // namespace pacewise::config
