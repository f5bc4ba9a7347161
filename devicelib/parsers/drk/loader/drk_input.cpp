/*
 * Reads a file through pread with a position kept in the object, so ReadAt can fetch from
 * elsewhere while a sequential reader is midway. Open has to succeed first; until then Read of any
 * size fails, ReadAt gives 0 bytes and ReadOrZero only zeros. Read treats missing bytes as a
 * failure, while ReadOrZero lets a caller carry on with a file that ends early.
 */
#include "parsers/drk/loader/drk_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/native_paths.h"

namespace {
constexpr uint64_t kLargestFile = 0xFFFFFFFFull;
}

bool DrkInput::Open(const std::u16string& path) {
  std::string native;
  if (!os::NativePath(path, &native)) return false;
  if (os::OpenRegularFileForReading(native, &file_) != 0) return false;
  const int64_t length = os::DescriptorFileLength(file_.Get());
  if (length < 0 || static_cast<uint64_t>(length) > kLargestFile) {
    file_.Reset();
    return false;
  }
  length_ = static_cast<uint64_t>(length);
  position_ = 0;
  return true;
}

bool DrkInput::Read(void* into, size_t size) {
  if (!file_ || size > Left()) return false;
  auto* next = static_cast<uint8_t*>(into);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(file_.Get(), next + done, size - done, static_cast<off_t>(position_ + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file has become shorter than the length taken in Open.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  position_ += size;
  return true;
}

size_t DrkInput::ReadAt(uint64_t offset, void* into, size_t size) const {
  if (!file_ || offset >= length_) return 0;
  // The offset is known to be below length_ here, so the subtraction cannot wrap.
  size = static_cast<size_t>(std::min<uint64_t>(size, length_ - offset));
  auto* next = static_cast<uint8_t*>(into);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(file_.Get(), next + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void DrkInput::ReadOrZero(void* into, size_t size) {
  // An empty block may have no buffer at all.
  if (size == 0) return;
  // Only what the read leaves is cleared: a sample block is read whole, and clearing it first
  // would pass over all of it once more.
  const size_t present = static_cast<size_t>(std::min<uint64_t>(size, Left()));
  // A failed read may have filled part of the block, so all of this part is cleared.
  if (present > 0 && !Read(into, present)) std::memset(into, 0, present);
  if (size > present) std::memset(static_cast<uint8_t*>(into) + present, 0, size - present);
  position_ += size - present;
}
