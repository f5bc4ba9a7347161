// A version-500 ".drk" of about 20 MB, opened by the loader as the DRK parser opens it, against
// one read of the file with a plain read loop. The two run in turns, so both see the same
// state of the machine and of the page cache; the medians of the rounds and their ratio are
// printed.  Usage: devicelib_drk_v500_bench [rounds], or devicelib_drk_v500_bench --write <path>
// to write the file alone (for bench/devicelib_drk/compare_open.py --file).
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

double ReadOnce(const std::string& path) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<char> buffer(256 * 1024);
  size_t total = 0;
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<size_t>(got);
  ::close(fd);
  if (total == 0) throw std::runtime_error("empty file");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double OpenOnce(const std::string& path, const std::string& work) {
  const auto start = Clock::now();
  CDRK drk(u"/lib", fs::path(work).u16string(), nullptr, nullptr, nullptr, -1);
  int code = -1;
  if (drk.ReadDrackFile(fs::path(path).u16string(), 1, 1, 0, code, nullptr, -1) != 1)
    throw std::runtime_error("open failed with code " + std::to_string(code));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The version-500 road alone on a loaded file: the tail copied, converted twice over, the
// converted file written and its samples read back.
double RoadOnce(CDRK& drk, const std::string& path) {
  const auto start = Clock::now();
  DrkInput input;
  int code = -1;
  if (!input.Open(fs::path(path).u16string()) || drk.ReadVersion500Samples(input, code) != 1)
    throw std::runtime_error("road failed with code " + std::to_string(code));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write") {
    drk_test::DrkFileBuilder::WriteBytes(argv[2], BuildFile());
    return 0;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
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
    std::vector<double> opens, roads, reads;
    for (int i = 0; i < rounds; ++i) {
      opens.push_back(OpenOnce(path, work));
      reads.push_back(ReadOnce(path));
      roads.push_back(RoadOnce(loaded, path));
      reads.push_back(ReadOnce(path));
    }
    const double open = Median(opens), road = Median(roads), read = Median(reads);
    std::printf("medians of %d rounds\n", rounds);
    std::printf("read once:               %8.2f ms\n", read * 1e3);
    std::printf("open (whole loader):     %8.2f ms  %6.1fx read (goal <= 6x)\n", open * 1e3, open / read);
    std::printf("version-500 road alone:  %8.2f ms  %6.1fx read\n", road * 1e3, road / read);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fs::remove_all(folder);
    return 1;
  }
  fs::remove_all(folder);
  return 0;
}
