// The library's streaming inflation (file to file) against a baseline that reads
// the whole compressed file, inflates it with zlib's uncompress in one call and writes the result.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "api/zlib_inflate.h"

namespace {

// Two benchmarks inflate one shared compressed file, and both report throughput on the inflated
// size, so their rates compare directly. Fixture makes that file once, in its constructor, from
// seeded data that repeats from run to run. Each benchmark fetches it through SharedFixture before
// its timed loop, which keeps the setup out of the measurement, and writes to a destination of its
// own in the fixture's folder.
struct Fixture {
  std::string folder;
  std::string source;
  size_t inflatedSize = 0;

  explicit Fixture(size_t size) {
    std::string pattern = (std::filesystem::temp_directory_path() / "inflate-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern + "/" : "/tmp/";
    // Logger-like data: slowly changing little-endian samples with some noise.
    std::mt19937 random(1);
    std::string data(size, '\0');
    // The bound keeps the four-byte copy inside the string; with a size not divisible by 4, the
    // last bytes stay zero.
    for (size_t i = 0; i + 4 <= size; i += 4) {
      // The base rises by one every 16 samples and the noise adds 0 to 7: at i = 128 the sample
      // lies between 2 and 9.
      const uint32_t sample = static_cast<uint32_t>(i / 64) + (random() & 7);
      std::memcpy(&data[i], &sample, 4);
    }
    inflatedSize = data.size();
    // compressBound gives the worst-case length; compress2 overwrites it with the length really
    // used, to which the string is then cut.
    uLongf compressedSize = compressBound(static_cast<uLong>(data.size()));
    std::string compressed(compressedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
    compressed.resize(compressedSize);
    source = folder + "run.xrz";
    std::ofstream(source, std::ios::binary) << compressed;
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

const Fixture& SharedFixture() {
  static Fixture fixture(32 << 20);
  return fixture;
}

void LibraryInflation(benchmark::State& state) {
  const Fixture& fixture = SharedFixture();
  const std::string destination = fixture.folder + "run.xrk";
  for (auto _ : state) {
    // Removed on every pass, and within the timing, so that no pass starts with the previous
    // output in place.
    std::filesystem::remove(destination);
    if (InflateZlibFile(fixture.source, destination) != 0) state.SkipWithError("inflation failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.inflatedSize));
}

void ZlibOneCallBaseline(benchmark::State& state) {
  const Fixture& fixture = SharedFixture();
  const std::string destination = fixture.folder + "baseline.xrk";
  // Allocated once outside the loop, so passes reuse its memory, while the compressed buffer is
  // made anew in each.
  std::string inflated(fixture.inflatedSize, '\0');
  for (auto _ : state) {
    std::string compressed(std::filesystem::file_size(fixture.source), '\0');
    std::FILE* in = std::fopen(fixture.source.c_str(), "rb");
    const size_t got = in ? std::fread(compressed.data(), 1, compressed.size(), in) : 0;
    if (in) std::fclose(in);
    compressed.resize(got);
    // uncompress takes the capacity in this variable and returns the produced length in it, so it
    // is set again on each pass.
    uLongf size = static_cast<uLongf>(inflated.size());
    if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                   reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK) {
      state.SkipWithError("uncompress failed");
    }
    if (std::FILE* out = std::fopen(destination.c_str(), "wb")) {
      std::fwrite(inflated.data(), 1, size, out);
      std::fclose(out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.inflatedSize));
}

}  // namespace

BENCHMARK(ZlibOneCallBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryInflation)->Unit(benchmark::kMillisecond);
