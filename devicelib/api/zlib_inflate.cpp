#include "api/zlib_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "foundation/log/log.h"
#include "os/file_descriptors.h"
#include "os/wide_files.h"

namespace {

#ifdef DEVICELIB_TEST_SEAMS
uint64_t inflationLimit = kMaxInflatedSize;
#endif

struct Inflater {
  z_stream stream{};
  bool initialised = false;
  ~Inflater() {
    if (initialised) inflateEnd(&stream);
  }
};

// Reads the source to the end of the stream (or of the file) and writes what it inflates,
// never more than limit bytes.
int InflateStream(z_stream& stream, int source, int destination, uint64_t limit) {
  // Not zero-filled: both buffers are only ever read where they have been written.
  std::unique_ptr<unsigned char[]> input(new unsigned char[kInflateInputBufferSize]);
  std::unique_ptr<unsigned char[]> output(new unsigned char[kInflateOutputBufferSize]);
  unsigned total = 0;
  uint64_t written = 0;
  int result = Z_OK;
  for (;;) {
    int error = 0;
    const int64_t got = os::ReadSome(source, input.get(), kInflateInputBufferSize, &error);
    if (got < 0) return kInflateFileError;
    if (got == 0) {
      return result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR ? kInflated : Z_DATA_ERROR;
    }
    total += static_cast<unsigned>(got);
    if (LogIsEnabled(32, 7)) {
      LogMessage(32, 7, nullptr, 83, "ILz77::DecodeFile", u"Received %10u B - Ctr % 10u B\n",
                 static_cast<unsigned>(got), total);
    }

    stream.next_in = input.get();
    stream.avail_in = static_cast<uInt>(got);
    do {
      stream.next_out = output.get();
      stream.avail_out = static_cast<uInt>(kInflateOutputBufferSize);
      result = inflate(&stream, Z_NO_FLUSH);
      const size_t produced = kInflateOutputBufferSize - stream.avail_out;
      if (result == Z_MEM_ERROR) return Z_MEM_ERROR;
      if (produced > limit - written) return kInflateTooLarge;
      written += produced;
      const bool stored = os::WriteAll(destination, output.get(), produced) == 0;
      // A damaged stream keeps what was inflated before the damage; bytes that are no zlib
      // stream at all leave an empty copy, which the reader refuses as such.
      if (result == Z_NEED_DICT || result == Z_DATA_ERROR) return stored ? kInflated : kInflateFileError;
      if (!stored) return kInflateFileError;
    } while (stream.avail_out == 0 && result != Z_STREAM_END);

    if (result == Z_STREAM_END) return kInflated;
  }
}

}  // namespace

#ifdef DEVICELIB_TEST_SEAMS
void SetInflationLimitForTesting(uint64_t limit) {
  inflationLimit = limit == 0 ? kMaxInflatedSize : limit;
}

uint64_t InflationLimit() {
  return inflationLimit;
}
#else
uint64_t InflationLimit() {
  return kMaxInflatedSize;
}
#endif

int InflateZlibFile(const std::string& sourcePath, const std::string& destinationPath,
                    uint64_t* limitApplied) {
  Inflater inflater;
  const int init = inflateInit(&inflater.stream);
  if (init != Z_OK) return init;
  inflater.initialised = true;

  // A source or destination that cannot be opened is no inflation failure: the reader meets
  // no file at the destination and says so itself. A folder or FIFO is never read (a FIFO
  // would hold the open for as long as nothing writes to it).
  os::UniqueFd source;
  const int opened = os::OpenRegularFileForReading(sourcePath, &source);
  if (opened == os::kNotARegularFile) return kInflateNotARegularFile;
  if (opened != 0) return kInflated;
  os::UniqueFd destination;
  if (os::CreateNewFile(destinationPath, &destination) != 0) return kInflated;

  uint64_t limit = InflationLimit();
  const int64_t space = os::FreeSpaceOf(destination.Get());
  if (space >= 0) limit = std::min(limit, static_cast<uint64_t>(space));
  if (limitApplied) *limitApplied = limit;

  int result = InflateStream(inflater.stream, source.Get(), destination.Get(), limit);
  // A failing close is a failed write-back.
  if (destination.Reset() != 0 && result == kInflated) result = kInflateFileError;
  if (result == kInflateTooLarge) os::RemoveFileAt(destinationPath);
  return result;
}

int ILz77::DecodeFile(const std::u16string& source, const std::u16string& destination,
                      uint64_t* limitApplied) {
  std::string sourcePath, destinationPath;
  // A path holding a zero unit names no file: neither can be opened.
  if (!os::NativePath(source, &sourcePath) || !os::NativePath(destination, &destinationPath)) {
    return kInflated;
  }
  return InflateZlibFile(sourcePath, destinationPath, limitApplied);
}
