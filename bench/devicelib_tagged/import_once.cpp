// One timed pass over a tagged logger file, for compare_import.py, which runs the two sides in
// turns, each in a process of its own, and reads their peak memory:
//   import  the real library through the desktop program's loader: open_file, every channel of
//           the three sets copied out, the laps, then the import record's points built and
//           written by the desktop import's own mapping, resampling and record writer (its
//           file name, device texts and checks of failed calls are this tool's: the path as
//           given, a tagged file's texts, and any failed call ends the run);
//   read    the file read once with a plain read loop;
//   floor   the floor of the import: the file read once into a buffer of its size, then the
//           record's bytes written once, both into memory obtained and backed as the import
//           backs its large outputs (large pages asked for, every page touched on every core
//           first) and written on as many threads as the import's record writer uses;
//   numbers the record's number texts alone, written once into memory obtained and backed as
//           the floor's, on as many threads: the part of the record writer no restructuring
//           removes (the channels are read and the points built first, outside its time).
// Prints the seconds taken, the size of the record written (0 for the others) and the channels.
//
//     import_once <import|read> <file> <library folder> [<where to write the record>]
//     import_once <floor|numbers> <file> <library folder> <record bytes>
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
  double load = 0, open = 0, counts = 0, samples = 0, kept = 0, close = 0, copy = 0, points = 0, json = 0;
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
    std::vector<std::string> names, units;
    std::vector<int> indices;
    for (int i = 0; i < count; ++i) {
      auto name = device_channel_name(*library, set, *file, i);
      // Skipped as the import skips it: a file without fixes names no raw GPS channel.
      if (!name) continue;
      auto unit = device_channel_units(*library, set, *file, i);
      if (!unit) throw std::runtime_error("a channel could not be read");
      names.push_back(std::move(*name));
      units.push_back(std::move(*unit));
      indices.push_back(i);
    }
    part = Clock::now();
    auto samples = device_channels_samples(*library, set, *file, indices);
    g_phases.samples += SecondsSince(part);
    for (size_t i = 0; i < indices.size(); ++i) {
      if (!samples[i]) throw std::runtime_error("a channel could not be read");
      ++read.channelsRead;
      if (fingerprints)
        read.fingerprints += names[i] + " [" + units[i] + "] " + std::to_string(samples[i]->times.size()) +
                             " " + std::to_string(Fingerprint(samples[i]->times, samples[i]->values)) + "\n";
      const auto key = canonical_channel_key(names[i]);
      if (!key || samples[i]->times.empty()) continue;
      const std::string keyText(key_name(*key));
      if (set != ChannelSet::gps && read.channels.count(keyText)) continue;
      read.channels[keyText] = names[i];
      read.mapped.push_back({std::move(names[i]), std::move(units[i]), std::move(samples[i]->times),
                             std::move(samples[i]->values), *key});
    }
    g_phases.kept += SecondsSince(part);
  }
  Clock::time_point part = Clock::now();
  device_laps_count(*library, *file);
  device_close_file(*library, *file);
  g_phases.close = SecondsSince(part);
  g_phases.copy = SecondsSince(mark);
  return read;
}

// The record's points and fields, as the import builds them.
ImportedSession BuildSession(Read&& read, const char* path) {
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
  return session;
}

std::string WriteRecord(Read&& read, const char* path) {
  Clock::time_point mark = Clock::now();
  ImportedSession session = BuildSession(std::move(read), path);
  g_phases.points = SecondsSince(mark);
  std::string record = session_to_json(std::move(session));
  g_phases.json = SecondsSince(mark);
  return record;
}

// The number texts of the record and nothing else: every point's timestamp and values in the
// record's number form, written once into fresh memory of the record's size, obtained and backed
// as the floor's, by ranges on as many threads as the record writer runs. The channels are read
// and the points built first, outside the time taken: its seconds.
double NumberTexts(const char* folder, const char* path, size_t recordBytes, size_t& channels) {
  Read read = ReadEveryChannel(folder, path, false);
  channels = read.channelsRead;
  const ImportedSession session = BuildSession(std::move(read), path);
  const SamplePoints& points = session.data;
  const size_t count = points.size();
  const Clock::time_point start = Clock::now();
  std::unique_ptr<char[]> text(new char[recordBytes]);
  back_fresh_pages(text.get(), recordBytes);
  // Each range writes into its share of the record's bytes: the numbers and a comma each take
  // less than the record's text of them, which names every value.
  pacewise::parallel_ranges(count, pacewise::parallel_workers(count, kPointsPerWorker),
                            [&](size_t begin, size_t end, size_t) {
                              char* at = text.get() + recordBytes * begin / count;
                              char* const limit = text.get() + recordBytes * end / count;
                              for (size_t i = begin; i < end; ++i) {
                                if (size_t(limit - at) < kChannelKeyCount * (kLongestJsonNumber + 1))
                                  throw std::runtime_error("the numbers outgrew the record");
                                const SamplePoint& point = points[i];
                                at = write_json_number(at, point.timestamp);
                                *at++ = ',';
                                for (size_t k = key_index(ChannelKey::latitude); k < kChannelKeyCount; ++k) {
                                  if (!point.has(static_cast<ChannelKey>(k))) continue;
                                  at = write_json_number(at, point.value(static_cast<ChannelKey>(k)));
                                  *at++ = ',';
                                }
                              }
                            });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  volatile char sink = text[recordBytes / 2];
  (void)sink;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const bool import = argc >= 4 && std::strcmp(argv[1], "import") == 0;
  const bool floorSide = argc == 5 && std::strcmp(argv[1], "floor") == 0;
  const bool numbersSide = argc == 5 && std::strcmp(argv[1], "numbers") == 0;
  if (argc < 4 || argc > 5 || (!import && !floorSide && !numbersSide && std::strcmp(argv[1], "read") != 0)) {
    std::fprintf(stderr, "usage: %s <import|read> <file> <library folder> [<record>]\n", argv[0]);
    std::fprintf(stderr, "       %s <floor|numbers> <file> <library folder> <record bytes>\n", argv[0]);
    return 2;
  }
  try {
    const auto start = Clock::now();
    size_t recordBytes = 0, channels = 0;
    std::string record;
    if (numbersSide) {
      const double seconds = NumberTexts(argv[3], argv[2], std::strtoull(argv[4], nullptr, 10), channels);
      std::printf("%.6f %zu %zu\n", seconds, recordBytes, channels);
      return 0;
    }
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
          "load %.3f s, open_file %.3f s, channels copied out %.3f s (counts %.3f s, samples %.3f s, "
          "kept %.3f s, close %.3f s), points %.3f s, json %.3f s\n",
          g_phases.load, g_phases.open, g_phases.copy, g_phases.counts, g_phases.samples, g_phases.kept,
          g_phases.close, g_phases.points, g_phases.json);
    // Kept, with the channels' fingerprints, for comparing two builds.
    if (import && argc == 5)
      std::ofstream(argv[4], std::ios::binary).write(record.data(), std::streamsize(record.size()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
