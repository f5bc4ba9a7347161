// One timed pass over a ".drk" file for compare_open.py, which runs the two sides in turns, each
// in a process of its own, and reads their peak memory:
//   open  the library loaded as the desktop program loads it, open_file, every channel of the
//         three sets copied out, close_file_i;
//   read  the file read once with a 256 KiB read loop.
// Prints the seconds of the open, the seconds of the copies and the samples copied; the open side
// adds a fingerprint of what it copied (names, times and values), for comparing two builds. An
// open that the library refuses prints its seconds and exits with 3.
//
//     drk_open_once <open|read> <file> <library>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kelvane_device_library.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename F>
F Find(void* library, const char* name) {
  void* f = dlsym(library, name);
  if (!f) {
    std::fprintf(stderr, "%s not found\n", name);
    std::exit(1);
  }
  return reinterpret_cast<F>(f);
}

// FNV-1a over the bytes, 64 bits.
void Mix(uint64_t& hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
}

// One pair of buffers for every channel, grown to the longest: what is timed is the library's
// work, not the allocator's choice of fresh pages for each channel's buffers.
std::vector<double> times, values;

uint64_t CopySet(void* library, int file, const std::string& set, uint64_t& fingerprint) {
  auto count = Find<kelvane_file_fn>(library, ("get_" + set + "channels_count").c_str());
  auto samplesCount =
      Find<kelvane_samples_count_fn>(library, ("get_" + set + "channel_samples_count").c_str());
  auto samples = Find<kelvane_samples_fn>(library, ("get_" + set + "channel_samples").c_str());
  auto name = Find<kelvane_channel_text_fn>(library, ("get_" + set + "channel_name").c_str());
  uint64_t total = 0;
  for (int c = 0; c < count(file); ++c) {
    const char* channel = name(file, c);
    if (channel) Mix(fingerprint, channel, std::strlen(channel) + 1);
    const int n = samplesCount(file, c);
    if (n <= 0) continue;
    if (times.size() < static_cast<size_t>(n)) {
      times.resize(static_cast<size_t>(n));
      values.resize(static_cast<size_t>(n));
    }
    const int got = samples(file, c, times.data(), values.data(), n);
    total += static_cast<uint64_t>(got);
    if (got > 0) {
      Mix(fingerprint, times.data(), sizeof(double) * static_cast<size_t>(got));
      Mix(fingerprint, values.data(), sizeof(double) * static_cast<size_t>(got));
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string side = argv[1];
  if (side == "read") {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    std::vector<char> buffer(256 * 1024);
    uint64_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
      total += static_cast<uint64_t>(got);
    ::close(fd);
    std::printf("%.6f 0 %llu\n", Since(start), static_cast<unsigned long long>(total));
    return 0;
  }
  if (side != "open") return 2;
  const auto start = std::chrono::steady_clock::now();
  void* library = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  const int file = Find<kelvane_open_file_fn>(library, "open_file")(argv[2]);
  if (file <= 0) {
    // A refusal is an answer too: its time, and a code of its own for the caller.
    std::fprintf(stderr, "open failed: %s\n",
                 Find<kelvane_last_open_error_fn>(library, "get_last_open_error")());
    std::printf("%.6f 0 0\n", Since(start));
    return 3;
  }
  const double opened = Since(start);
  const auto copyStart = std::chrono::steady_clock::now();
  uint64_t samples = 0, fingerprint = 0xcbf29ce484222325ull;
  for (const char* set : {"", "GPS_", "GPS_raw_"}) samples += CopySet(library, file, set, fingerprint);
  Find<kelvane_file_fn>(library, "close_file_i")(file);
  dlclose(library);
  std::printf("%.6f %.6f %llu %016llx\n", opened, Since(copyStart), static_cast<unsigned long long>(samples),
              static_cast<unsigned long long>(fingerprint));
  return 0;
}
