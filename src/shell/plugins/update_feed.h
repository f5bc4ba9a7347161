#pragma once
// The update feed: one JSON document naming the newest version, its release notes and, per
// platform, the package address and its minisign signature.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pacewise::shell::update {

// The feed's entry for this platform.
inline constexpr const char* kPlatformKey = "linux-x86_64";

struct FeedEntry {
  std::string version;
  std::string notes;     // "" when the feed has none
  std::string pub_date;  // "" when the feed has none
  std::string url;
  std::string signature;  // the signature file's text or its Base64
  nlohmann::json raw;
};

// The entry, or nullopt with `error` set when the feed lacks what an update needs.
std::optional<FeedEntry> read_feed(const std::string& body, std::string& error);

// Semantic versions ("1.2.3", "v1.2.3", "1.2.3-beta.1"); nullopt when either is not one.
// Negative when a < b, 0 when equal, positive when a > b (build metadata ignored).
std::optional<int> compare_versions(const std::string& a, const std::string& b);

}  // namespace pacewise::shell::update
