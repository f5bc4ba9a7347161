#pragma once
// The 17 canonical channel keys shared by the import record, the page and the service, and
// the mapping of a logger's free-form channel names onto them.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pacewise::fof {

enum class ChannelKey : std::size_t {
  timestamp,
  latitude,
  longitude,
  speed,
  heading,
  height,
  lateral_g,
  longitudinal_g,
  combined_g,
  yaw_rate,
  throttle_pct,
  brake_pressure,
  brake_pct,
  rpm,
  gear,
  coolant_temp,
  air_temp,
};

inline constexpr std::size_t kChannelKeyCount = 17;

// Key texts in their fixed order, indexed by ChannelKey.
inline constexpr std::array<std::string_view, kChannelKeyCount> kChannelKeyNames = {
    "timestamp",      "latitude",     "longitude", "speed",        "heading",        "height",    "lateral_g",
    "longitudinal_g", "combined_g",   "yaw_rate",  "throttle_pct", "brake_pressure", "brake_pct", "rpm",
    "gear",           "coolant_temp", "air_temp"};

constexpr std::string_view key_name(ChannelKey key) {
  return kChannelKeyNames[static_cast<std::size_t>(key)];
}
constexpr std::size_t key_index(ChannelKey key) {
  return static_cast<std::size_t>(key);
}

// The key a channel name stands for, after Unicode lower-casing and White_Space trimming;
// none for a name the import does not recognise.
std::optional<ChannelKey> canonical_channel_key(std::string_view name);

}  // namespace pacewise::fof
