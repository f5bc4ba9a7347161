// The import record's own writer against nlohmann-json's dump() of a prebuilt tree of the same
// record and against RapidJSON's Writer fed from the record, on one large record (an hour at
// 100 Hz with every key) in one run. The three take turns (A B C, B C A, C A B, ...: which
// goes first moves on each round), each writing into memory; the record is copied before
// the own writer's turn (it consumes it), outside the timing. Prints, per baseline, the
// minimum and median of the per-round ratios baseline time / own time (above 1: ours faster).
//
//   compare_record_writers [rounds]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <nlohmann/json.hpp>

#include "fof_parser/channel_keys.h"
#include "fof_parser/session_json.h"
#include "nlohmann_record_tree.h"

using namespace pacewise::fof;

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

std::size_t write_with_rapidjson(const ImportedSession& session, std::size_t capacity) {
  rapidjson::StringBuffer buffer(nullptr, capacity);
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
  for (const SamplePoint& point : session.data) {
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
  w.EndArray();
  w.EndObject();
  return buffer.GetSize();
}

template <typename Fn>
double seconds_of(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  const ImportedSession record = make_record();
  const nlohmann::ordered_json tree = nlohmann_record_tree(record);
  std::size_t own_bytes = 0, nlohmann_bytes = 0, rapid_bytes = 0;
  {
    ImportedSession copy = record;
    own_bytes = session_to_json(std::move(copy)).size();  // a warm-up, and the capacity given to RapidJSON
  }

  std::vector<double> own_s, nlohmann_s, rapid_s, nlohmann_ratio, rapid_ratio;
  for (int round = 0; round < rounds; ++round) {
    double own = 0, nl = 0, rapid = 0;
    for (int turn = 0; turn < 3; ++turn) {
      switch ((round + turn) % 3) {
        case 0: {
          ImportedSession copy = record;
          own = seconds_of([&] { own_bytes = session_to_json(std::move(copy)).size(); });
          break;
        }
        case 1:
          nl = seconds_of([&] { nlohmann_bytes = tree.dump().size(); });
          break;
        case 2:
          rapid = seconds_of([&] { rapid_bytes = write_with_rapidjson(record, own_bytes); });
          break;
      }
    }
    own_s.push_back(own);
    nlohmann_s.push_back(nl);
    rapid_s.push_back(rapid);
    nlohmann_ratio.push_back(nl / own);
    rapid_ratio.push_back(rapid / own);
  }
  std::printf("record: %zu points, every key; output own %.1f MiB, nlohmann %.1f MiB, RapidJSON %.1f MiB\n",
              record.data.size(), own_bytes / 1048576.0, nlohmann_bytes / 1048576.0, rapid_bytes / 1048576.0);
  std::printf(
      "%d rounds, the three writers taking turns; median seconds: own %.3f, nlohmann dump %.3f, "
      "RapidJSON Writer %.3f\n",
      rounds, median(own_s), median(nlohmann_s), median(rapid_s));
  std::printf("%-36s%8s%8s\n", "ratio baseline time / own time", "min", "median");
  std::printf("%-36s%8.2f%8.2f\n", "nlohmann-json dump() / own",
              *std::min_element(nlohmann_ratio.begin(), nlohmann_ratio.end()), median(nlohmann_ratio));
  std::printf("%-36s%8.2f%8.2f\n", "RapidJSON Writer / own",
              *std::min_element(rapid_ratio.begin(), rapid_ratio.end()), median(rapid_ratio));
  return 0;
}
