#include "api/zlib_inflate.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/log/log.h"
#include "platform/wide_files.h"

namespace {

constexpr size_t kBufferSize = 16384;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Inflater {
  z_stream stream{};
  bool initialised = false;
  ~Inflater() {
    if (initialised) inflateEnd(&stream);
  }
};

bool WriteAll(std::FILE* file, const unsigned char* data, size_t size) {
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

}  // namespace

namespace {

int InflateStream(z_stream& stream, std::FILE* source, std::FILE* destination) {
  std::vector<unsigned char> input(kBufferSize, 0);
  std::vector<unsigned char> output(kBufferSize, 0);
  unsigned total = 0;
  int result = Z_OK;
  for (;;) {
    const size_t got = std::fread(input.data(), 1, kBufferSize, source);
    if (std::ferror(source)) return Z_ERRNO;
    if (got == 0) {
      return result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR ? Z_OK : Z_DATA_ERROR;
    }
    total += static_cast<unsigned>(got);
    if (LogIsEnabled(32, 7)) {
      LogMessage(32, 7, nullptr, 83, "ILz77::DecodeFile", u"Received %10u B - Ctr % 10u B\n",
                 static_cast<unsigned>(got), total);
    }

    const int flush = std::feof(source) ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(got);
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(kBufferSize);
      result = inflate(&stream, flush);
      const size_t produced = kBufferSize - stream.avail_out;
      const bool written = WriteAll(destination, output.data(), produced);
      if (result == Z_MEM_ERROR) return Z_MEM_ERROR;
      // A damaged stream keeps what was inflated before the damage.
      if (result == Z_NEED_DICT || result == Z_DATA_ERROR) return written ? Z_OK : Z_ERRNO;
      if (!written) return Z_ERRNO;
    } while (stream.avail_out == 0 && result != Z_STREAM_END);

    if (result == Z_STREAM_END) return Z_OK;
  }
}

}  // namespace

int InflateZlibFile(const std::string& sourcePath, const std::string& destinationPath) {
  Inflater inflater;
  const int init = inflateInit(&inflater.stream);
  if (init != Z_OK) return init;
  inflater.initialised = true;

  File source(std::fopen(sourcePath.c_str(), "rb"));
  if (!source) return Z_ERRNO;
  // "x": the destination is created here and never replaces a file that exists.
  File destination(std::fopen(destinationPath.c_str(), "wbx"));
  if (!destination) return Z_ERRNO;

  int result = InflateStream(inflater.stream, source.get(), destination.get());
  // Buffered bytes reach the file only here, so a failing close is a failed write.
  if (std::fclose(destination.release()) != 0 && result == Z_OK) result = Z_ERRNO;
  return result;
}

int ILz77::DecodeFile(const std::u16string& source, const std::u16string& destination) {
  std::string sourcePath, destinationPath;
  if (!platform::NativePath(source, &sourcePath) || !platform::NativePath(destination, &destinationPath)) {
    return Z_ERRNO;
  }
  return InflateZlibFile(sourcePath, destinationPath);
}
