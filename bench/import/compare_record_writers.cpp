// The import record's own writer against RapidJSON's Writer and nlohmann-json's serializer, on
// one large record (an hour at 100 Hz with every key), at one thread and on every core. The
// baselines do the writer's work the way it does it: the same text (compared byte for byte
// once), written into the same std::string through the same layout (append_laid_out: the same
// ranges on the same number of threads, the memory obtained, backed with large pages and
// touched the same way); only the text of each point comes from the other library. Each pair
// runs the two in turn, the first to go alternating from pair to pair; every pair's times and
// ratio are printed, then the minimum and median of the pairs (ratio own / baseline).
// The record is copied before the own writer's turn (it consumes it), outside the timing.
//
//   compare_record_writers [pairs, at least 5]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <nlohmann/json.hpp>

#include "fof_parser/channel_keys.h"
#include "fof_parser/session_json.h"
#include "nlohmann_record_tree.h"
#include "support/alternating_pairs.h"

using namespace pacewise::fof;
namespace bench = pacewise::bench;

namespace {

constexpr std::size_t kPoints = 3600 * 100 + 1;

// Values as resampling leaves them: most carry all seventeen digits; the time base, the
// gear and the rounded header fields are short.
ImportedSession make_record() {
  ImportedSession session;
  session.filename = "hour.xrk";
  session.sample_rate = 100.0;
  session.duration_seconds = 3600.0;
  session.start_time = "00:00:00";
  for (std::size_t k = 1; k < kChannelKeyCount; ++k)
    session.channels[std::string(key_name(static_cast<ChannelKey>(k)))] = "Source " + std::to_string(k);
  session.device_info = {"VANTOR Data Logger", "XRK (binary, parsed via Kelvane)", "hour.xrk"};
  session.g_force_source = "sensor";
  session.data.resize(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    SamplePoint& point = session.data[i];
    const double t = static_cast<double>(i) / 100.0;
    point.timestamp = t;
    point.set(ChannelKey::latitude, 45.6 + 0.01 * std::sin(t / 30));
    point.set(ChannelKey::longitude, 9.28 + 0.01 * std::cos(t / 30));
    point.set(ChannelKey::speed, 120 + 80 * std::sin(t / 7));
    point.set(ChannelKey::heading, 180 + 179 * std::sin(t / 30));
    point.set(ChannelKey::height, 250 + 3 * std::sin(t / 11));
    point.set(ChannelKey::lateral_g, 1.5 * std::sin(t / 3));
    point.set(ChannelKey::longitudinal_g, 1.2 * std::cos(t / 5));
    point.set(ChannelKey::combined_g, 1.8 * std::fabs(std::sin(t / 4)));
    point.set(ChannelKey::yaw_rate, 40 * std::sin(t / 2));
    point.set(ChannelKey::throttle_pct, 50 + 50 * std::sin(t / 6));
    point.set(ChannelKey::brake_pressure, 40 + 40 * std::cos(t / 6));
    point.set(ChannelKey::brake_pct, 50 + 50 * std::cos(t / 6));
    point.set(ChannelKey::rpm, 6000 + 3000 * std::sin(t / 7));
    point.set(ChannelKey::gear, std::floor(3.5 + 2.5 * std::sin(t / 7)));
    point.set(ChannelKey::coolant_temp, 90 + 0.5 * std::sin(t / 100));
    point.set(ChannelKey::air_temp, 25 + 0.1 * std::sin(t / 200));
  }
  return session;
}

// RapidJSON's Writer into memory it is handed, as the own writer writes.
struct RawStream {
  using Ch = char;
  char* at;
  void Put(char c) { *at++ = c; }
  void Flush() {}
};

template <typename Writer>
void rapid_number(Writer& w, double value) {
  if (std::isfinite(value))
    w.Double(value);
  else
    w.Null();
}

template <typename Writer>
void rapid_text(Writer& w, const std::string& text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Everything before the points, up to and with the data array's '['.
std::string rapid_header(const ImportedSession& session) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("filename");
  rapid_text(w, session.filename);
  w.Key("sample_rate");
  rapid_number(w, session.sample_rate);
  w.Key("duration_seconds");
  rapid_number(w, session.duration_seconds);
  w.Key("start_time");
  rapid_text(w, session.start_time);
  w.Key("channels");
  w.StartObject();
  for (const auto& [key, name] : session.channels) {
    rapid_text(w, key);
    rapid_text(w, name);
  }
  w.EndObject();
  w.Key("device_info");
  w.StartObject();
  w.Key("device");
  rapid_text(w, session.device_info.device);
  w.Key("format");
  rapid_text(w, session.device_info.format);
  w.Key("source_file");
  rapid_text(w, session.device_info.source_file);
  w.EndObject();
  w.Key("g_force_source");
  rapid_text(w, session.g_force_source);
  w.Key("data");
  w.StartArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string write_with_rapidjson(const ImportedSession& session, std::size_t workers) {
  std::string out = rapid_header(session);
  const SamplePoints& points = session.data;
  append_laid_out(
      out, points.size(), workers,
      [&points](std::size_t begin, std::size_t end) { return points_text_bound(points, begin, end); },
      [&points](char* at, std::size_t begin, std::size_t end) {
        RawStream stream{at};
        rapidjson::Writer<RawStream> w(stream);
        for (std::size_t i = begin; i < end; ++i) {
          if (i != 0) stream.Put(',');
          w.Reset(stream);
          const SamplePoint& point = points[i];
          w.StartObject();
          w.Key("timestamp");
          rapid_number(w, point.timestamp);
          for (std::size_t k = 1; k < kChannelKeyCount; ++k) {
            const auto key = static_cast<ChannelKey>(k);
            if (!point.has(key)) continue;
            const std::string_view name = key_name(key);
            w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
            rapid_number(w, point.value(key));
          }
          w.EndObject();
        }
        return stream.at;
      });
  out += "]}";
  return out;
}

// nlohmann-json's serializer into memory it is handed.
struct RawAdapter final : nlohmann::detail::output_adapter_protocol<char> {
  char* at = nullptr;
  void write_character(char c) override { *at++ = c; }
  void write_characters(const char* s, std::size_t length) override {
    std::memcpy(at, s, length);
    at += length;
  }
};

// `header` is the tree without its points, `tree` the whole record.
std::string write_with_nlohmann(const nlohmann::ordered_json& header, const nlohmann::ordered_json& tree,
                                const ImportedSession& session, std::size_t workers) {
  std::string out = header.dump();
  out.resize(out.size() - 2);  // "]}"
  const auto& points = tree["data"].get_ref<const nlohmann::ordered_json::array_t&>();
  // The tree's points are the session's: the same bound sizes the text.
  append_laid_out(
      out, points.size(), workers,
      [&session](std::size_t begin, std::size_t end) { return points_text_bound(session.data, begin, end); },
      [&points](char* at, std::size_t begin, std::size_t end) {
        const auto adapter = std::make_shared<RawAdapter>();
        adapter->at = at;
        nlohmann::detail::serializer<nlohmann::ordered_json> serializer(adapter, ' ');
        for (std::size_t i = begin; i < end; ++i) {
          if (i != 0) adapter->write_character(',');
          serializer.dump(points[i], false, false, 0);
        }
        return adapter->at;
      });
  out += "]}";
  return out;
}

// How far two texts agree: "same bytes", or how many of their comma-separated pieces (a key
// and its number, mostly) are spelled otherwise.
std::string agreement(const std::string& own, const std::string& other) {
  if (own == other) return "same bytes";
  const auto pieces = [](std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t comma = std::min(text.find(',', at), text.size());
      out.push_back(text.substr(at, comma - at));
      at = comma + 1;
    }
    return out;
  };
  const auto a = pieces(own), b = pieces(other);
  std::size_t differing = 0;
  std::string example;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] == b[i]) continue;
    if (differing++ == 0) example = ", e.g. " + std::string(b[i]) + " for " + std::string(a[i]);
  }
  return std::to_string(other.size()) + " bytes against " + std::to_string(own.size()) + ", " +
         std::to_string(differing) + " of " + std::to_string(a.size()) + " pieces spelled otherwise (" +
         (a.size() == b.size() ? "the same pieces" : "other pieces") + ")" + example;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = std::max(argc > 1 ? std::atoi(argv[1]) : 7, 5);
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const ImportedSession record = make_record();
  const nlohmann::ordered_json tree = nlohmann_record_tree(record);
  ImportedSession no_points = record;
  no_points.data.clear();
  const nlohmann::ordered_json header = nlohmann_record_tree(no_points);

  const std::string own_text = session_to_json(ImportedSession(record), 1);
  std::printf("record: %zu points, every key, %.1f MiB of text\n", record.data.size(),
              own_text.size() / 1048576.0);
  std::printf("RapidJSON: %s; nlohmann-json: %s\n",
              agreement(own_text, write_with_rapidjson(record, 1)).c_str(),
              agreement(own_text, write_with_nlohmann(header, tree, record, 1)).c_str());

  struct Row {
    std::string name;
    bench::PairFigures figures;
  };
  std::vector<Row> rows;
  std::size_t written = 0;  // kept, so that no writer's text goes unused
  ImportedSession copy;
  for (const std::size_t workers : {std::size_t{1}, cores}) {
    const std::string threads = std::to_string(workers) + (workers == 1 ? " thread" : " threads");
    const bench::Side own{"own writer", [&] { written += session_to_json(std::move(copy), workers).size(); },
                          [&] { copy = record; }};
    const bench::Side rapid{"RapidJSON Writer",
                            [&] { written += write_with_rapidjson(record, workers).size(); }};
    const bench::Side nlohmann{"nlohmann-json serializer",
                               [&] { written += write_with_nlohmann(header, tree, record, workers).size(); }};
    for (const bench::Side* baseline : {&rapid, &nlohmann})
      rows.push_back(
          {baseline->name + ", " + threads, bench::alternate_pairs(threads, own, *baseline, pairs)});
  }
  std::printf("\n%-40s%10s%10s%10s%10s\n", "own / baseline (below 1: own faster)", "own s", "base s", "min",
              "median");
  for (const Row& row : rows)
    std::printf("%-40s%10.3f%10.3f%10.2f%10.2f\n", row.name.c_str(),
                bench::median_of(row.figures.code_seconds), bench::median_of(row.figures.baseline_seconds),
                bench::min_of(row.figures.ratios), bench::median_of(row.figures.ratios));
  return written == 0;
}
