/*
 * Maps a logger's channel name to its canonical key by normalising the text once and comparing it
 * with a fixed table of names. The table is built at compile time and never changes, so lookups
 * share no mutable state. Several names lead to one key, so two channels of the same file can both
 * come back as, say, speed; nothing here chooses between them.
 */
#include "fof_parser/channel_keys.h"

#include <string>
#include <utility>

#include "fof_parser/unicode_text.h"

namespace pacewise::fof {

namespace {

using K = ChannelKey;

// Every recognised name, already in normalised form; each key also matches its own text.
constexpr std::pair<std::string_view, ChannelKey> kRecognisedNames[] = {
    {"timestamp", K::timestamp},
    {"time", K::timestamp},
    {"xtime", K::timestamp},
    {"elapsed", K::timestamp},
    {"latitude", K::latitude},
    {"lat", K::latitude},
    {"gps_latitude", K::latitude},
    {"gps latitude", K::latitude},
    {"longitude", K::longitude},
    {"lon", K::longitude},
    {"gps_longitude", K::longitude},
    {"gps longitude", K::longitude},
    {"speed", K::speed},
    {"gps_speed", K::speed},
    {"gps speed", K::speed},
    {"heading", K::heading},
    {"course", K::heading},
    {"gps course", K::heading},
    {"gps_heading", K::heading},
    {"gps heading", K::heading},
    {"height", K::height},
    {"altitude", K::height},
    {"gps_height", K::height},
    {"gps height", K::height},
    {"gps altitude", K::height},
    {"gps_altitude", K::height},
    {"lateral_g", K::lateral_g},
    {"accy", K::lateral_g},
    {"lat acc", K::lateral_g},
    {"lateral g", K::lateral_g},
    {"gps_latacc", K::lateral_g},
    {"lateral acc", K::lateral_g},
    {"gps lateral acc", K::lateral_g},
    {"longitudinal_g", K::longitudinal_g},
    {"accx", K::longitudinal_g},
    {"lon acc", K::longitudinal_g},
    {"long acc", K::longitudinal_g},
    {"gps_lonacc", K::longitudinal_g},
    {"longitudinal g", K::longitudinal_g},
    {"gps longitudinal acc", K::longitudinal_g},
    {"combined_g", K::combined_g},
    {"combined g", K::combined_g},
    {"yaw_rate", K::yaw_rate},
    {"gyro z", K::yaw_rate},
    {"yaw rate", K::yaw_rate},
    {"gps_yawrate", K::yaw_rate},
    {"gps yaw rate", K::yaw_rate},
    {"throttle_pct", K::throttle_pct},
    {"tps", K::throttle_pct},
    {"throttle", K::throttle_pct},
    {"throttle pos", K::throttle_pct},
    {"throttle position", K::throttle_pct},
    {"brake_pressure", K::brake_pressure},
    {"bps", K::brake_pressure},
    {"brake", K::brake_pressure},
    {"brake press", K::brake_pressure},
    {"brake pressure", K::brake_pressure},
    {"brake_pct", K::brake_pct},
    {"brake pos", K::brake_pct},
    {"brake pedal", K::brake_pct},
    {"brake position", K::brake_pct},
    {"rpm", K::rpm},
    {"engine rpm", K::rpm},
    {"engine speed", K::rpm},
    {"gear", K::gear},
    {"gear position", K::gear},
    {"coolant_temp", K::coolant_temp},
    {"ect", K::coolant_temp},
    {"water temp", K::coolant_temp},
    {"coolant temp", K::coolant_temp},
    {"water temperature", K::coolant_temp},
    {"air_temp", K::air_temp},
    {"iat", K::air_temp},
    {"air temp", K::air_temp},
    {"inlet air temp", K::air_temp},
    {"intake air temp", K::air_temp},
};
// Adding or removing a name means changing this count too. It guards only the number of entries: a
// name listed twice would still compile, and the earlier entry would win.
static_assert(std::size(kRecognisedNames) == 76);

}  // namespace

std::optional<ChannelKey> canonical_channel_key(std::string_view name) {
  // Only case and outer white space are evened out, so " GPS Speed " becomes "gps speed" and is
  // found. Spaces and underscores inside a name stay as they are, which is why the table lists
  // both "gps speed" and "gps_speed". An entry with a capital letter or outer space could never
  // match.
  const std::string normalised = trim_unicode_white_space(unicode_lower(name));
  // The whole name must be equal, not just its start: "lat acc" gives lateral_g and is not caught
  // by the earlier "lat".
  for (const auto& [recognised, key] : kRecognisedNames)
    if (normalised == recognised) return key;
  // An empty or all-blank name also ends here, as no entry is empty.
  return std::nullopt;
}

}  // namespace pacewise::fof
