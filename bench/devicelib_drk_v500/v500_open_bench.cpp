// A version-500 ".drk" of about 20 MB, opened by the loader as the DRK parser opens it (without
// a sensor database: the measures are zeros), against one read of the file with a plain read
// loop. The sides alternate within each pair, and which goes first alternates too, so both see
// the same state of the machine and of the page cache. Each pair also times the floors of what
// the format has the open do besides reading: the tail written to a work file, the converted
// file written (its sample part and the image), both removed again, and the raw and float
// blocks obtained fresh. Every pair's figures are printed, then minimum and median.
// Usage: devicelib_drk_v500_bench [pairs], or devicelib_drk_v500_bench --write <path> to write
// the file alone (for bench/devicelib_drk/compare_open.py --file).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/zeroed_memory.h"
#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/drk_input.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kChannels = 8;
constexpr size_t kSamples = 10 * 1000 * 1000;  // 20 MB of pairs
constexpr size_t kTurn = 4000;                 // samples per second of the sequence
constexpr size_t kLapSamples = 60 * kTurn;

// Eight channels taking turns over a full sequence; a lap header every minute.
Bytes BuildFile() {
  analysis_test::AnalysisImageBuilder image;
  std::vector<uint8_t> sequence(kTurn);
  for (size_t i = 0; i < kTurn; ++i) sequence[i] = static_cast<uint8_t>(i % kChannels);
  image.Sequence(sequence);
  for (int c = 0; c < kChannels; ++c)
    image.Code(c, static_cast<uint8_t>(c + 1)).Channel(c, "ch" + std::to_string(c), "");
  uint16_t lap = 1;
  for (size_t done = 0; done < kSamples; ++lap) {
    const size_t n = std::min(kLapSamples, kSamples - done);
    image.Samples(n, [done](size_t k) { return static_cast<uint16_t>((done + k) & 0x3FFF); });
    done += n;
    image.Header(1, lap, 60000);
  }
  drk_test::DrkFileBuilder file(500);
  for (int c = 0; c < kChannels; ++c) {
    drk_test::Measure m;
    m.name = "ch" + std::to_string(c);
    m.rateCode = 8;
    m.raw.assign(image.Received(c).size(), 0);
    file.Add(m);
  }
  for (uint16_t i = 1; i < lap; ++i) file.Add(drk_test::Lap{60000, static_cast<int16_t>(i), 1, 0, 0});
  return file.Tail(image.Build()).Build();
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double ReadOnce(const std::string& path) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<char> buffer(256 * 1024);
  size_t total = 0;
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<size_t>(got);
  ::close(fd);
  if (total == 0) throw std::runtime_error("empty file");
  return Seconds(start);
}

double OpenOnce(const std::string& path, const std::string& work) {
  const auto start = Clock::now();
  CDRK drk(u"/lib", fs::path(work).u16string(), nullptr, nullptr, nullptr, -1);
  int code = -1;
  if (drk.ReadDrackFile(fs::path(path).u16string(), 1, 1, 0, code, nullptr, -1) != 1)
    throw std::runtime_error("open failed with code " + std::to_string(code));
  return Seconds(start);
}

// The version-500 road alone on a loaded file: the tail copied, converted twice over, the
// converted file written, the samples in the raw block.
double RoadOnce(CDRK& drk, const std::string& path) {
  const auto start = Clock::now();
  DrkInput input;
  int code = -1;
  if (!input.Open(fs::path(path).u16string()) || drk.ReadVersion500Samples(input, code) != 1)
    throw std::runtime_error("road failed with code " + std::to_string(code));
  return Seconds(start);
}

// The least a step the format asks for can cost: bytes written to a new file of the work
// folder from memory in 1 MiB pieces, and the file removed.
double WriteOnce(const std::string& work, const std::vector<uint8_t>& bytes) {
  const std::string path = work + "floor.bin";
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = std::min<size_t>(bytes.size() - at, size_t{1} << 20);
    if (::pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
      throw std::runtime_error("write failed");
    at += n;
  }
  ::close(fd);
  ::unlink(path.c_str());
  return Seconds(start);
}

// Fresh zeroed blocks as the loader gets them, every page touched once.
double FreshOnce(size_t rawBytes, size_t floatBytes) {
  const auto start = Clock::now();
  for (size_t bytes : {rawBytes, floatBytes}) {
    os::ZeroedMemory block(bytes, true);
    auto* p = static_cast<volatile uint8_t*>(block.Data());
    for (size_t at = 0; at < bytes; at += 4096) p[at] = 1;
  }
  return Seconds(start);
}

struct Figures {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  double Min() const { return *std::min_element(values.begin(), values.end()); }
  double Median() const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write") {
    drk_test::DrkFileBuilder::WriteBytes(argv[2], BuildFile());
    return 0;
  }
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const fs::path folder = fs::temp_directory_path() / ("drk-v500-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "work");
  const std::string path = (folder / "session.drk").string();
  const std::string work = (folder / "work").string() + "/";
  try {
    drk_test::DrkFileBuilder::WriteBytes(path, BuildFile());
    std::printf("file: %.1f MB\n", static_cast<double>(fs::file_size(path)) / 1e6);
    OpenOnce(path, work);  // makes the backup copy and warms the cache
    CDRK loaded(u"/lib", fs::path(work).u16string(), nullptr, nullptr, nullptr, -1);
    int code = -1;
    if (loaded.ReadDrackFile(fs::path(path).u16string(), 1, 0, 0, code, nullptr, -1) != 1)
      throw std::runtime_error("load failed");
    // What the format has the open write: the tail into "ANALYSIS.DAA"; the converted file,
    // its sample part and the image behind it (the records and padding are small).
    const std::vector<uint8_t> tail(loaded.TailSize(), 0x5A);
    const std::vector<uint8_t> converted(loaded.RawBlockSize() * 2 + loaded.TailSize(), 0x5A);
    Figures open, road, daa, dra, fresh;
    for (int pair = 0; pair < pairs; ++pair) {
      // The sides alternate within the pair, and which goes first alternates too.
      double o = 0, r = 0, read = 0;
      if (pair % 2 == 0) {
        o = OpenOnce(path, work);
        read = ReadOnce(path);
        r = RoadOnce(loaded, path);
      } else {
        r = RoadOnce(loaded, path);
        read = ReadOnce(path);
        o = OpenOnce(path, work);
      }
      const double w1 = WriteOnce(work, tail), w2 = WriteOnce(work, converted);
      const double f = FreshOnce(loaded.RawBlockSize() * 2, loaded.FloatBlockSize() * 4);
      open.Add(o / read);
      road.Add(r / read);
      daa.Add(w1 / read);
      dra.Add(w2 / read);
      fresh.Add(f / read);
      std::printf(
          "pair %d: read %.2f ms; open %.2f ms = %.1fx, road %.2f ms = %.1fx; floors: tail written "
          "%.1fx, converted file written %.1fx, fresh raw and float blocks %.1fx\n",
          pair + 1, read * 1e3, o * 1e3, o / read, r * 1e3, r / read, w1 / read, w2 / read, f / read);
    }
    std::printf("in reads of the file, min and median of %d pairs:\n", pairs);
    std::printf("open (whole loader):            %6.1f  %6.1f  (goal <= 20)\n", open.Min(), open.Median());
    std::printf("version-500 road alone:         %6.1f  %6.1f\n", road.Min(), road.Median());
    std::printf("floor: tail to a work file:     %6.1f  %6.1f\n", daa.Min(), daa.Median());
    std::printf("floor: converted file written:  %6.1f  %6.1f\n", dra.Min(), dra.Median());
    std::printf("floor: fresh raw, float blocks: %6.1f  %6.1f\n", fresh.Min(), fresh.Median());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fs::remove_all(folder);
    return 1;
  }
  fs::remove_all(folder);
  return 0;
}
