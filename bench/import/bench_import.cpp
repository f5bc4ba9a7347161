// Times one long import (an hour at 100 Hz over every canonical channel) split into its
// phases: the library calls, channel mapping with resampling, and writing the record's JSON;
// then writes the same record with nlohmann-json in the same run as the baseline. Every
// measurement runs in a fresh process of its own, which also reports its peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fof_parser/channel_keys.h"
#include "fof_parser/device_library.h"
#include "fof_parser/import_logger_file.h"
#include "fof_parser/resampling.h"
#include "fof_parser/session_json.h"
#include "nlohmann_record_tree.h"

using namespace pacewise::fof;
namespace fs = std::filesystem;

namespace {

// Run plainly, the program is a parent that sets up a temporary folder with a generated channel
// description and a device library, then starts three children per round and prints medians and
// peaks of what they report. Each child is this same program started again with --measure; it does
// one measurement in that folder and answers with a line of numbers on stdout, which the parent
// picks up through a pipe. The parent reads those numbers by position, so the printing and the
// indexing must change together. The sample count has one extra so that 360001 samples 0.01 s
// apart span exactly 3600 s.
constexpr long kSamples = 3600L * 100 + 1;  // one hour at 100 Hz
constexpr int kRounds = 5;

// One line of the generated description: set is written as gps, ch or raw, and scale ends up as
// the last field of the gen: text.
struct Channel {
  const char* set;
  const char* name;
  const char* units;
  double scale;
};

// Every canonical key once, plus channels the import does not recognise.
const Channel kChannels[] = {
    {"gps", "GPS Speed", "km/h", 120.0},
    {"gps", "GPS Latitude", "deg", 45.0},
    {"gps", "GPS Longitude", "deg", 9.0},
    {"gps", "GPS Heading", "deg", 180.0},
    {"gps", "GPS Altitude", "m", 250.0},
    {"gps", "GPS Nsat", "#", 12.0},
    {"ch", "Lat Acc", "g", 1.5},
    {"ch", "Long Acc", "g", 1.2},
    {"ch", "Combined G", "g", 1.8},
    {"ch", "Yaw Rate", "deg/s", 40.0},
    {"ch", "Throttle", "%", 100.0},
    {"ch", "Brake Pressure", "bar", 80.0},
    {"ch", "Brake Pos", "%", 100.0},
    {"ch", "RPM", "rpm", 9000.0},
    {"ch", "Gear", "#", 6.0},
    {"ch", "Water Temp", "C", 90.0},
    {"ch", "Air Temp", "C", 25.0},
    {"ch", "Time", "s", 1.0},
    {"ch", "Oil Pressure", "bar", 5.0},
    {"raw", "ECEF position_X", "m", 4.4e6},
    {"raw", "ITOW", "ms", 1e8},
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The callable runs in place, so whatever it creates locally is also destroyed inside the measured
// time. Results needed later must be assigned to variables outside it. An exception passes
// straight through and no time is returned.
template <typename Fn>
double time_once(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return seconds_since(start);
}

double peak_rss_mib() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, hence the division by 1024. It is a high-water mark for the
  // process: memory released earlier still counts if the peak was reached before.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The library phase of the import: every call the driver makes, in its order.
std::vector<MappedChannel> read_from_library(const fs::path& folder, const std::string& path) {
  auto library = load_device_library({folder});
  if (!library) throw std::runtime_error(library.error());
  auto index = device_open_file(*library, path);
  if (!index) throw std::runtime_error(index.error());
  std::vector<MappedChannel> mapped;
  std::vector<bool> taken(kChannelKeyCount);
  for (ChannelSet set : {ChannelSet::gps, ChannelSet::logger, ChannelSet::gps_raw}) {
    const int count = device_channels_count(*library, set, *index).value();
    for (int i = 0; i < count; ++i) {
      auto name = device_channel_name(*library, set, *index, i);
      auto units = device_channel_units(*library, set, *index, i);
      auto key = canonical_channel_key(*name);
      // The key is checked before the samples are fetched, so skipped channels cost only their
      // name and units. A GPS channel is kept even if its key is taken, while a logger or raw
      // channel gives way to any earlier one with the same key.
      if (!key || (set != ChannelSet::gps && taken[key_index(*key)])) continue;
      auto samples = device_channel_samples(*library, set, *index, i);
      taken[key_index(*key)] = true;
      mapped.push_back({*name, *units, std::move(samples->times), std::move(samples->values), *key});
    }
  }
  // The lap count is not used; the call is made because its time belongs to the library phase.
  device_laps_count(*library, *index);
  device_close_file(*library, *index);
  return mapped;
}

ImportedSession map_and_resample(const std::vector<MappedChannel>& mapped) {
  const MappedChannel& reference = mapped[*pick_reference_channel(mapped)];
  // Times are made relative to the reference channel's first sample, so at least one channel must
  // have been mapped and the reference must have samples.
  const double t0 = reference.times.front();
  const auto base = relative_timestamps(reference.times, t0);
  ImportedSession session;
  session.data = build_sample_points(mapped, base, t0);
  const double duration = session_duration(base);
  session.filename = "hour.xrk";
  session.sample_rate = round_one_decimal(session_sample_rate(base.size(), duration));
  session.duration_seconds = round_one_decimal(duration);
  session.start_time = "00:00:00";
  // If two mapped channels share a key, the later name replaces the earlier one.
  for (const auto& channel : mapped) session.channels[std::string(key_name(channel.key))] = channel.name;
  session.device_info = {"VANTOR Data Logger", "XRK (binary, parsed via Kelvane)", session.filename};
  session.g_force_source = "sensor";
  return session;
}

// Takes a copy, so the caller's order is kept. The list must not be empty. With an even count it
// gives the upper of the two middle values: index 5 of ten, index 2 of five.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One measurement in this fresh process; prints "name seconds..." and the peak memory.
int measure(const std::string& mode, const fs::path& root) {
  std::freopen("/dev/null", "w", stderr);  // the import's diagnostics
  const std::string path = (root / "hour.xrk").string();
  if (mode == "import") {
    double seconds = time_once([&] {
      auto result = import_logger_file(path, root / "resources");
      if (!result) throw std::runtime_error(result.error());
      std::string json = session_to_json(std::move(result).value());
    });
    std::printf("%.6f %.1f\n", seconds, peak_rss_mib());
    return 0;
  }
  std::vector<MappedChannel> mapped;
  const double library = time_once([&] { mapped = read_from_library(root / "resources/dlls", path); });
  ImportedSession session;
  const double mapping = time_once([&] { session = map_and_resample(mapped); });
  // Swapping with an empty vector gives the memory back, which clear() would not, so the channel
  // columns do not sit beside the record while it is written.
  std::vector<MappedChannel>().swap(mapped);
  std::size_t bytes = 0;
  double build = 0, write = 0;
  // Any mode other than import and own ends up in the nlohmann branch; in own mode the build time
  // stays 0.
  if (mode == "own") {
    write = time_once([&] { bytes = session_to_json(std::move(session)).size(); });
  } else {
    nlohmann::ordered_json record;
    build = time_once([&] { record = nlohmann_record_tree(session); });
    // The tree is complete by now, so the session is dropped before the dump, outside both timed
    // steps.
    session = {};
    write = time_once([&] { bytes = record.dump().size(); });
  }
  // Seven numbers, read by index in main: 0 library, 1 mapping, 2 build, 3 write, 4 bytes, 5
  // samples, 6 peak memory. Import mode prints just two, seconds and peak.
  std::printf("%.6f %.6f %.6f %.6f %zu %zu %.1f\n", library, mapping, build, write, bytes,
              static_cast<std::size_t>(kSamples), peak_rss_mib());
  return 0;
}

// Runs this program again for one measurement and answers the numbers it printed.
std::vector<double> run_child(const std::string& mode, const fs::path& root) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl("/proc/self/exe", "bench_import", "--measure", mode.c_str(), root.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails. The non-zero status makes the parent throw, and _Exit leaves
    // the exit handlers inherited from the parent alone.
    std::_Exit(127);
  }
  // The parent has to close its own write end, or the read loop below would never see the end of
  // the pipe.
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  // Waiting comes after the pipe is drained, so a child cannot block on a full pipe while the
  // parent waits for it. A child ended by an uncaught exception fails the check below, as it did
  // not exit normally.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("measurement " + mode + " failed");
  std::vector<double> numbers;
  std::istringstream in(text);
  for (double x; in >> x;) numbers.push_back(x);
  return numbers;
}

}  // namespace

int main(int argc, char** argv) {
  // Children must branch off before the setup below, as they work in the folder the parent already
  // prepared.
  if (argc == 4 && std::string(argv[1]) == "--measure") return measure(argv[2], argv[3]);

  const fs::path root = fs::temp_directory_path() / ("fof-bench-" + std::to_string(getpid()));
  fs::create_directories(root / "resources/dlls");
  fs::copy_file(FAKE_DEVICE_LIBRARY_COMPLETE, root / "resources/dlls/Kelvane-2022-64-ReleaseU.so",
                fs::copy_options::overwrite_existing);
  {
    // The inner block closes the stream, so the text is on file before a child opens it. The first
    // line is gps, GPS Speed, km/h and gen:360001:0.01:0:120, separated by tabs.
    std::ofstream description(root / "hour.xrk");
    for (const auto& c : kChannels)
      description << c.set << '\t' << c.name << '\t' << c.units << "\tgen:" << kSamples
                  << ":0.01:0:" << c.scale << '\n';
  }

  // Rounds alternate the measurements so that machine load falls on all of them alike.
  std::vector<double> library_s, mapping_s, own_s, nl_build_s, nl_dump_s, import_s;
  double own_peak = 0, nl_peak = 0, import_peak = 0, own_bytes = 0, nl_bytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto own = run_child("own", root);
    auto nl = run_child("nlohmann", root);
    auto whole = run_child("import", root);
    // Both the own and nlohmann children time the library and mapping phases, so these lists gain
    // two values a round, ten in all, against five in the others.
    library_s.push_back(own[0]);
    library_s.push_back(nl[0]);
    mapping_s.push_back(own[1]);
    mapping_s.push_back(nl[1]);
    own_s.push_back(own[3]);
    nl_build_s.push_back(nl[2]);
    nl_dump_s.push_back(nl[3]);
    import_s.push_back(whole[0]);
    own_bytes = own[4];
    nl_bytes = nl[4];
    // Peaks are the highest over the rounds, not medians, while the byte counts are simply those
    // of the last round.
    own_peak = std::max(own_peak, own[6]);
    nl_peak = std::max(nl_peak, nl[6]);
    import_peak = std::max(import_peak, whole[1]);
  }
  fs::remove_all(root);

  const double lib = median(library_s), map = median(mapping_s), own = median(own_s);
  const double nl_build = median(nl_build_s), nl_dump = median(nl_dump_s), total = median(import_s);
  // The percentages are shares of this sum, not of the whole import, which is timed separately in
  // its own process. Phases of 0.2, 0.2 and 0.1 s would show as 40, 40 and 20 %.
  const double phases = lib + map + own;
  std::printf(
      "import of an hour at 100 Hz: %ld samples per channel, %zu channels, every canonical key;\n"
      "each figure the median of %d fresh processes\n",
      kSamples, std::size(kChannels), kRounds);
  std::printf("  library calls         %8.3f s  %5.1f %%\n", lib, 100 * lib / phases);
  std::printf("  mapping + resampling  %8.3f s  %5.1f %%\n", map, 100 * map / phases);
  std::printf("  JSON (own writer)     %8.3f s  %5.1f %%\n", own, 100 * own / phases);
  std::printf("  whole import + JSON   %8.3f s  (peak memory %.1f MiB)\n", total, import_peak);
  std::printf("baseline nlohmann-json: build %.3f s + dump %.3f s = %.3f s\n", nl_build, nl_dump,
              nl_build + nl_dump);
  // Above 1 means the own writer is faster. The tree build is counted here, since nlohmann-json
  // needs it before it can dump; the next ratio leaves it out.
  std::printf("ratio nlohmann (build+dump) / own writer: %.2f\n", (nl_build + nl_dump) / own);
  std::printf("ratio nlohmann (dump only) / own writer:  %.2f\n", nl_dump / own);
  std::printf("record JSON size: own %.0f bytes (%.1f MiB), nlohmann %.0f bytes, ratio %.4f\n", own_bytes,
              own_bytes / 1048576.0, nl_bytes, nl_bytes / own_bytes);
  std::printf("peak memory of the process: own writer %.1f MiB, nlohmann %.1f MiB, ratio %.2f\n", own_peak,
              nl_peak, nl_peak / own_peak);
  return 0;
}
