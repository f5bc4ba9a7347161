/*
 * Fills one ordered_json value in a single pass, header keys first and then an object per point,
 * so insertion order alone fixes the key order of the dumped text.
 */
#pragma once
// The import record as a nlohmann-json tree, key for key: the baseline the benchmarks write
// with dump() against our own writer.
#include <string>

#include <nlohmann/json.hpp>

#include "fof_parser/channel_keys.h"
#include "fof_parser/session_json.h"

namespace pacewise::fof {

inline nlohmann::ordered_json nlohmann_record_tree(const ImportedSession& session) {
  nlohmann::ordered_json record;
  record["filename"] = session.filename;
  record["sample_rate"] = session.sample_rate;
  record["duration_seconds"] = session.duration_seconds;
  record["start_time"] = session.start_time;
  // Made up front, so a session with no channels gives {} and not a missing key.
  record["channels"] = nlohmann::ordered_json::object();
  for (const auto& [key, name] : session.channels) record["channels"][key] = name;
  record["device_info"] = {{"device", session.device_info.device},
                           {"format", session.device_info.format},
                           {"source_file", session.device_info.source_file}};
  record["g_force_source"] = session.g_force_source;
  // Added last and as an explicit array: without points the dump still ends in "[]}", whose last
  // two characters write_with_nlohmann cuts off. A further key in record could invalidate this
  // reference, as ordered_json keeps its members in a vector.
  auto& data = record["data"] = nlohmann::ordered_json::array();
  data.get_ref<nlohmann::ordered_json::array_t&>().reserve(session.data.size());
  for (const auto& point : session.data) {
    nlohmann::ordered_json item;
    item["timestamp"] = point.timestamp;
    for (std::size_t k = 1; k < kChannelKeyCount; ++k) {
      const auto key = static_cast<ChannelKey>(k);
      // A key the point lacks is left out, not written as null.
      if (point.has(key)) item[std::string(key_name(key))] = point.value(key);
    }
    data.push_back(std::move(item));
  }
  return record;
}

}  // namespace pacewise::fof
