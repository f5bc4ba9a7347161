// One inflation of a compressed logger file, timed: the library's own, or the baseline, a plain
// zlib inflate loop with 256 KiB buffers and read/write. compare_inflation.py runs the two in
// turns and prints their ratios.
//
//     inflate_once <library|zlib-loop> <source> <destination>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/zlib_inflate.h"

namespace {

// Times a single inflation per process and prints only the seconds to standard output, with
// messages going to standard error. After checking the arguments, main clears the destination,
// starts the clock and calls either InflateZlibFile or ZlibLoop, both of which report success as
// 0. ZlibLoop passes each chunk it reads through inflate and hands the output to WriteAll. Exit
// code 2 means wrong usage, 1 a failed inflation.
constexpr size_t kBaselineBuffer = 256 * 1024;

// write may accept only part of the data, so the pointer and the remaining size advance until
// nothing is left.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

int ZlibLoop(const char* sourcePath, const char* destinationPath) {
  const int in = ::open(sourcePath, O_RDONLY | O_CLOEXEC);
  // O_EXCL refuses an existing file, which is why main unlinks the destination first.
  const int out = ::open(destinationPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) return 1;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 1;
  std::vector<unsigned char> input(kBaselineBuffer), output(kBaselineBuffer);
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    const ssize_t got = ::read(in, input.data(), input.size());
    // Input that ends early, or is empty, leaves result short of Z_STREAM_END, and the function
    // returns 1.
    if (got <= 0) break;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(got);
    // A full output buffer may mean more is pending from the same input. If it was exactly filled
    // with nothing pending, the extra call yields Z_BUF_ERROR, which is tolerated, and writes zero
    // bytes.
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR) return 1;
      if (!WriteAll(out, output.data(), output.size() - stream.avail_out)) return 1;
    } while (stream.avail_out == 0);
  }
  inflateEnd(&stream);
  ::close(in);
  // close can report a delayed write error, so its result counts too.
  return ::close(out) == 0 && result == Z_STREAM_END ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "library") != 0 && std::strcmp(argv[1], "zlib-loop") != 0)) {
    std::fprintf(stderr, "usage: %s <library|zlib-loop> <source> <destination>\n", argv[0]);
    return 2;
  }
  ::unlink(argv[3]);
  const auto start = std::chrono::steady_clock::now();
  const int failed =
      std::strcmp(argv[1], "library") == 0 ? InflateZlibFile(argv[2], argv[3]) : ZlibLoop(argv[2], argv[3]);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (failed) {
    std::fprintf(stderr, "inflation failed (%d)\n", failed);
    return 1;
  }
  std::printf("%.6f\n", elapsed.count());
  return 0;
}
