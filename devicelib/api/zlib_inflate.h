#pragma once
// Inflation of compressed logger files: one zlib stream from the first byte to the end.
#include <cstddef>
#include <cstdint>
#include <string>

// Results beyond zlib's own codes.
enum InflateResult : int {
  kInflated = 0,
  kInflateFileError = -1,          // a file that cannot be read or written (Z_ERRNO)
  kInflateTooLarge = -100,         // the inflated data passed the size limit; nothing is kept
  kInflateNotARegularFile = -101,  // the source is a folder, FIFO, socket or device
};

// The reader's lengths are unsigned 32-bit: no inflated copy may be longer.
constexpr uint64_t kMaxInflatedSize = 0xFFFFFFFFu;
// The buffer sizes: large enough for plain reads and writes and for zlib to inflate straight
// into the output without copying through its window.
constexpr size_t kInflateInputBufferSize = 256 * 1024;
constexpr size_t kInflateOutputBufferSize = 1024 * 1024;

struct ILz77 {
  // Answers kInflated on success (also for a stream damaged part-way: what came before the
  // damage is kept, and for bytes that are no zlib stream: an empty copy), and when the source
  // or the destination cannot be opened (then there is no copy); a zlib error code or one of the
  // results above otherwise. The destination must not exist yet: a file that is already there
  // is never replaced. An inflation that would pass kMaxInflatedSize or the free space of the
  // destination's file system stops, and the destination is removed.
  static int DecodeFile(const std::u16string& source, const std::u16string& destination,
                        uint64_t* limitApplied = nullptr);
};

// The same on UTF-8 paths. limitApplied, when given, gets the size limit that held (the
// smaller of the limit and the free space).
int InflateZlibFile(const std::string& sourcePath, const std::string& destinationPath,
                    uint64_t* limitApplied = nullptr);

// The limit that the free space lowers further; tests lower it to exercise the refusal
// without writing gigabytes (the setter is in test builds only, DEVICELIB_TEST_SEAMS). 0
// restores kMaxInflatedSize.
void SetInflationLimitForTesting(uint64_t limit);
uint64_t InflationLimit();
