// One timed pass over a tagged logger file, for compare_import.py, which runs the two sides in
// turns, each in a process of its own, and reads their peak memory:
//   import  the real library through the desktop program's loader: open_file, every channel of
//           the three sets copied out, the laps, then the import record built and written as
//           the desktop import builds and writes it;
//   read    the file read once with a plain read loop;
//   floor   the floor of the import: the file read once into a buffer of its size, then the
//           record's bytes written once, both into memory obtained and backed as the import
//           backs its large outputs (large pages asked for, every page touched on every core
//           first) and written on as many threads as the import's record writer uses.
// Prints the seconds taken, the size of the record written (0 for the others) and the channels.
//
//     import_once <import|read> <file> <library folder> [<where to write the record>]
//     import_once floor <file> <library folder> <record bytes>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/parallel_ranges.h"
#include "fof_parser/channel_keys.h"
#include "fof_parser/device_library.h"
#include "fof_parser/fresh_pages.h"
#include "fof_parser/resampling.h"
#include "fof_parser/session_json.h"

using namespace pacewise::fof;

namespace {

constexpr size_t kReadBuffer = 256 * 1024;

size_t ReadLoop(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path);
  std::vector<char> buffer(kReadBuffer);
  size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) throw std::runtime_error("read failed");
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  ::close(fd);
  return total;
}

// Below this a range of the floor is not worth a thread of its own.
constexpr size_t kFloorBytesPerRange = size_t{4} << 20;

// Fresh buffers obtained and backed as the import obtains and backs its outputs, written on
// every core: anything slower is not a floor of an import that does the same.
void Floor(const char* path, size_t recordBytes) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path);
  const auto size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
  std::unique_ptr<char[]> file(new char[size]);
  back_fresh_pages(file.get(), size);
  pacewise::parallel_ranges(
      size, pacewise::parallel_workers(size, kFloorBytesPerRange), [&](size_t begin, size_t end, size_t) {
        while (begin < end) {
          const ssize_t got = ::pread(fd, file.get() + begin, end - begin, off_t(begin));
          if (got <= 0) throw std::runtime_error("read failed");
          begin += static_cast<size_t>(got);
        }
      });
  ::close(fd);
  std::unique_ptr<char[]> record(new char[recordBytes]);
  back_fresh_pages(record.get(), recordBytes);
  pacewise::parallel_ranges(
      recordBytes, pacewise::parallel_workers(recordBytes, kFloorBytesPerRange),
      [&](size_t begin, size_t end, size_t) { std::memset(record.get() + begin, ' ', end - begin); });
  // Read back so that neither buffer is optimised away.
  volatile char sink = static_cast<char>(file[size / 2] + record[recordBytes / 2]);
  (void)sink;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point& mark) {
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return seconds;
}

// Where the time of the import side goes, printed on stderr.
struct Phases {
  double load = 0, open = 0, counts = 0, samples = 0, copy = 0, points = 0, json = 0;
};
Phases g_phases;

struct Read {
  std::vector<MappedChannel> mapped;
  std::unordered_map<std::string, std::string> channels;
  size_t channelsRead = 0;
  std::string fingerprints;  // per channel, when asked for
};

// FNV-1a over the bytes of the samples.
uint64_t Fingerprint(const SampleColumn& a, const SampleColumn& b) {
  uint64_t h = 1469598103934665603ull;
  for (const SampleColumn* v : {&a, &b}) {
    const auto* p = reinterpret_cast<const unsigned char*>(v->data());
    for (size_t i = 0; i < v->size() * sizeof(double); ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  return h;
}

// Every channel is copied out; the ones the import maps are kept by its rules: a recognised
// name, and for the logger and raw sets only a key no earlier channel took.
Read ReadEveryChannel(const std::string& folder, const char* path, bool fingerprints) {
  Clock::time_point mark = Clock::now();
  auto library = load_device_library({folder});
  if (!library) throw std::runtime_error(library.error());
  g_phases.load = SecondsSince(mark);
  auto file = device_open_file(*library, path);
  if (!file) throw std::runtime_error(file.error());
  g_phases.open = SecondsSince(mark);
  Read read;
  for (ChannelSet set : {ChannelSet::gps, ChannelSet::logger, ChannelSet::gps_raw}) {
    Clock::time_point part = Clock::now();
    const int count = device_channels_count(*library, set, *file).value();
    g_phases.counts += SecondsSince(part);
    for (int i = 0; i < count; ++i) {
      auto name = device_channel_name(*library, set, *file, i);
      auto units = device_channel_units(*library, set, *file, i);
      part = Clock::now();
      auto samples = device_channel_samples(*library, set, *file, i);
      g_phases.samples += SecondsSince(part);
      if (!name || !units || !samples) throw std::runtime_error("a channel could not be read");
      ++read.channelsRead;
      if (fingerprints)
        read.fingerprints += *name + " [" + *units + "] " + std::to_string(samples->times.size()) + " " +
                             std::to_string(Fingerprint(samples->times, samples->values)) + "\n";
      const auto key = canonical_channel_key(*name);
      if (!key || samples->times.empty()) continue;
      const std::string keyText(key_name(*key));
      if (set != ChannelSet::gps && read.channels.count(keyText)) continue;
      read.channels[keyText] = *name;
      read.mapped.push_back(
          {std::move(*name), std::move(*units), std::move(samples->times), std::move(samples->values), *key});
    }
  }
  device_laps_count(*library, *file);
  device_close_file(*library, *file);
  g_phases.copy = SecondsSince(mark);
  return read;
}

std::string WriteRecord(Read&& read, const char* path) {
  Clock::time_point mark = Clock::now();
  const MappedChannel& reference = read.mapped.at(*pick_reference_channel(read.mapped));
  const double t0 = reference.times.front();
  const std::vector<double> base = relative_timestamps(reference.times, t0);
  bool sensorG = false;
  for (const auto& channel : read.mapped)
    sensorG = sensorG || channel.key == ChannelKey::lateral_g || channel.key == ChannelKey::longitudinal_g;
  ImportedSession session;
  session.data = build_sample_points(read.mapped, base, t0);
  std::vector<MappedChannel>().swap(read.mapped);
  const double duration = session_duration(base);
  session.filename = path;
  session.sample_rate = round_one_decimal(session_sample_rate(base.size(), duration));
  session.duration_seconds = round_one_decimal(duration);
  session.start_time = "00:00:00";
  session.channels = std::move(read.channels);
  session.device_info = {"VANTOR Data Logger", "XRK (binary, parsed via Kelvane)", path};
  session.g_force_source = sensorG ? "sensor" : "estimated_gps";
  g_phases.points = SecondsSince(mark);
  std::string record = session_to_json(std::move(session));
  g_phases.json = SecondsSince(mark);
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  const bool import = argc >= 4 && std::strcmp(argv[1], "import") == 0;
  const bool floorSide = argc == 5 && std::strcmp(argv[1], "floor") == 0;
  if (argc < 4 || argc > 5 || (!import && !floorSide && std::strcmp(argv[1], "read") != 0)) {
    std::fprintf(stderr, "usage: %s <import|read> <file> <library folder> [<record>]\n", argv[0]);
    std::fprintf(stderr, "       %s floor <file> <library folder> <record bytes>\n", argv[0]);
    return 2;
  }
  try {
    const auto start = Clock::now();
    size_t recordBytes = 0, channels = 0;
    std::string record;
    if (import) {
      Read read = ReadEveryChannel(argv[3], argv[2], argc == 5);
      channels = read.channelsRead;
      if (argc == 5) std::ofstream(std::string(argv[4]) + ".channels") << read.fingerprints;
      record = WriteRecord(std::move(read), argv[2]);
      recordBytes = record.size();
    } else if (floorSide) {
      Floor(argv[2], std::strtoull(argv[4], nullptr, 10));
    } else {
      ReadLoop(argv[2]);
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    std::printf("%.6f %zu %zu\n", elapsed.count(), recordBytes, channels);
    if (import)
      std::fprintf(
          stderr,
          "load %.3f s, open_file %.3f s, channels copied out %.3f s (counts %.3f s, samples %.3f s), "
          "points %.3f s, json %.3f s\n",
          g_phases.load, g_phases.open, g_phases.copy, g_phases.counts, g_phases.samples, g_phases.points,
          g_phases.json);
    // Kept, with the channels' fingerprints, for comparing two builds.
    if (import && argc == 5)
      std::ofstream(argv[4], std::ios::binary).write(record.data(), std::streamsize(record.size()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
