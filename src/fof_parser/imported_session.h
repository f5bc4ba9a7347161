#pragma once
// The import's records: channels as taken from the library, and the ImportedSession that the
// page receives and sends on to the service unchanged.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fof_parser/channel_keys.h"
#include "fof_parser/column_memory.h"

namespace pacewise::fof {

// The times or values of one channel, as the library copies them out: sized without being
// zeroed, since the copy writes every element, in the import's shared column memory.
using SampleColumn = std::vector<double, ColumnAllocator<double>>;

// One channel taken from the library, in the order it was taken.
struct MappedChannel {
  std::string name;
  std::string units;    // empty when the library gave none
  SampleColumn times;   // seconds
  SampleColumn values;  // same length as times
  ChannelKey key;
};

// One point on the common time base: the timestamp and whichever of the other 16 keys have a
// value there. A present value may be NaN or infinite (written as null); an absent one is left out.
// Below this many points a worker more is not worth its thread: each point is some hundreds of
// bytes of record text, so even a short file's record is written on every core.
inline constexpr std::size_t kPointsPerWorker = 2048;

class SamplePoint {
 public:
  double timestamp = 0.0;

  bool has(ChannelKey key) const { return (present_ >> slot(key)) & 1u; }
  double value(ChannelKey key) const { return values_[slot(key)]; }
  std::optional<double> get(ChannelKey key) const {
    return has(key) ? std::optional<double>(value(key)) : std::nullopt;
  }
  std::size_t present_count() const { return static_cast<std::size_t>(std::popcount(present_)); }
  void set(ChannelKey key, double value) {
    values_[slot(key)] = value;
    present_ |= 1u << slot(key);
  }

 private:
  static std::size_t slot(ChannelKey key) { return key_index(key) - 1; }
  std::uint16_t present_ = 0;
  std::array<double, kChannelKeyCount - 1> values_{};
};

// Laid in whole large pages, as the sample columns are: a short session's points would
// otherwise be faulted a small page at a time, each fault dearer than the points it holds.
using SamplePoints = std::vector<SamplePoint, ColumnAllocator<SamplePoint>>;

struct SessionDeviceInfo {
  std::string device;
  std::string format;
  std::string source_file;
};

struct ImportedSession {
  std::string filename;
  double sample_rate = 0.0;       // Hz, rounded to one decimal
  double duration_seconds = 0.0;  // rounded to one decimal
  std::string start_time;
  std::unordered_map<std::string, std::string> channels;  // canonical key -> source name
  SessionDeviceInfo device_info;
  std::string g_force_source;
  SamplePoints data;
};

}  // namespace pacewise::fof
