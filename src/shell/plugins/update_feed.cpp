/*
 * Turns the JSON text of an update feed into one entry for this platform, and ranks version
 * strings by semantic version precedence. read_feed first chooses the object that describes the
 * package, then copies its texts, with anything absent becoming empty, and finally rejects an
 * entry that lacks a required one. Both public functions go through parse_version, so a version
 * that read_feed accepts is one that compare_versions can parse. Nothing is kept between calls,
 * and failure is reported as nullopt.
 */
#include "shell/plugins/update_feed.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace pacewise::shell::update {

namespace {

// A member of another type counts as absent, so a number or null in the feed gives "" instead of a
// type exception.
std::string text_member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// After parse_version succeeds, core has exactly three numbers, and an empty pre means a release.
struct Version {
  std::vector<unsigned long> core;
  std::vector<std::string> pre;
};

// Empty parts are kept so that callers can reject them: "1..2" gives "1", "" and "2", and an empty
// text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Accepts digits only, with no leading zero: "0" and "10" pass, while "", "01", "3x" and a value
// too large for the type do not.
std::optional<unsigned long> number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  unsigned long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  // Build metadata goes first because it may contain a dash: "1.2.3+a-b" must become "1.2.3", not
  // a pre-release.
  text = text.substr(0, text.find('+'));
  const std::size_t dash = text.find('-');
  Version version;
  for (const auto& part : split(text.substr(0, dash), '.')) {
    auto n = number(part);
    if (!n) return std::nullopt;
    version.core.push_back(*n);
  }
  if (version.core.size() != 3) return std::nullopt;
  if (dash != std::string_view::npos) {
    version.pre = split(text.substr(dash + 1), '.');
    for (const auto& id : version.pre)
      if (id.empty()) return std::nullopt;
  }
  return version;
}

// Two numbers compare by value, so beta.2 ranks below beta.10, which comparing as text would
// reverse.
int compare_identifiers(const std::string& a, const std::string& b) {
  auto na = number(a), nb = number(b);
  if (na && nb) return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
  if (na) return -1;  // numeric identifiers rank below alphanumeric ones
  if (nb) return 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<int> compare_versions(const std::string& a, const std::string& b) {
  auto va = parse_version(a), vb = parse_version(b);
  if (!va || !vb) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i)
    if (va->core[i] != vb->core[i]) return va->core[i] < vb->core[i] ? -1 : 1;
  // A pre-release ranks below its release.
  if (va->pre.empty() || vb->pre.empty())
    return va->pre.empty() == vb->pre.empty() ? 0 : (va->pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i)
    if (int c = compare_identifiers(va->pre[i], vb->pre[i]); c != 0) return c;
  // With all shared identifiers equal the shorter list ranks lower: 1.0.0-beta comes before
  // 1.0.0-beta.1.
  return va->pre.size() < vb->pre.size() ? -1 : (va->pre.size() > vb->pre.size() ? 1 : 0);
}

std::optional<FeedEntry> read_feed(const std::string& body, std::string& error) {
  // The false argument turns off exceptions; malformed text gives a discarded value, which the
  // object test catches.
  nlohmann::json feed = nlohmann::json::parse(body, nullptr, false);
  if (!feed.is_object()) {
    error = "the update feed is not a JSON object";
    return std::nullopt;
  }
  FeedEntry entry;
  entry.raw = feed;
  entry.version = text_member(feed, "version");
  entry.notes = text_member(feed, "notes");
  entry.pub_date = text_member(feed, "pub_date");
  // Either one entry per platform, or the package of this platform at the top level.
  const nlohmann::json* package = &feed;
  // Once "platforms" is present, a package at the top level is not used as a fallback.
  if (auto platforms = feed.find("platforms"); platforms != feed.end()) {
    auto mine = platforms->is_object() ? platforms->find(kPlatformKey) : platforms->end();
    if (!platforms->is_object() || mine == platforms->end() || !mine->is_object()) {
      error = std::string("the update feed has no package for ") + kPlatformKey;
      return std::nullopt;
    }
    package = &*mine;
  }
  entry.url = text_member(*package, "url");
  entry.signature = text_member(*package, "signature");
  if (!parse_version(entry.version)) {
    error = "the update feed names no valid version";
    return std::nullopt;
  }
  if (entry.url.empty() || entry.signature.empty()) {
    error = "the update feed lacks the package address or its signature";
    return std::nullopt;
  }
  return entry;
}

}  // namespace pacewise::shell::update
