#include "os/whole_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "os/wide_files.h"
#include "os/worker_pool.h"

namespace os {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads [begin, end) of the file into bytes at the same offsets: the bytes read, short only
// where the file ended early; -1 for a failed read.
int64_t ReadRange(int fd, uint8_t* bytes, size_t begin, size_t end) {
  size_t used = begin;
  while (used < end) {
    const ssize_t n = ::pread(fd, bytes + used, end - used, static_cast<off_t>(used));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(used - begin);
}

// A range of this much per thread: the copy from the page cache and
// the first touch of the buffer's fresh pages then run on every core. A fresh page costs a
// fault whatever the file's length, so a file of a few megabytes is worth the threads too.
constexpr size_t kBytesPerThread = size_t{2} << 20;

// Asks for large pages for a big buffer: one fault per 2 MiB instead of one per 4 KiB.
void AdviseLargePages(uint8_t* start, size_t size) {
#ifdef MADV_HUGEPAGE
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

// The bytes read into bytes[0, size): the ranges taken in turn by the library's workers and the
// calling thread. A range that comes back short means the file shrank: what follows it is not
// the file.
int64_t ReadByRanges(int fd, uint8_t* bytes, size_t size) {
  const size_t ranges = std::clamp<size_t>(size / kBytesPerThread, 1, WorkerCount() + 1);
  AdviseLargePages(bytes, size);
  if (ranges == 1) return ReadRange(fd, bytes, 0, size);
  std::vector<int64_t> got(ranges, 0);
  struct Reads {
    int fd;
    uint8_t* bytes;
    size_t size;
    size_t ranges;
    int64_t* got;
    size_t Begin(size_t r) const { return size / ranges * r; }
    size_t End(size_t r) const { return r + 1 == ranges ? size : Begin(r + 1); }
  } reads{fd, bytes, size, ranges, got.data()};
  WorkerBatch batch(
      ranges, ranges - 1,
      [](void* context, size_t r) {
        const auto& c = *static_cast<const Reads*>(context);
        c.got[r] = ReadRange(c.fd, c.bytes, c.Begin(r), c.End(r));
      },
      &reads);
  batch.Join();
  int64_t used = 0;
  for (size_t r = 0; r < ranges; ++r) {
    if (got[r] < 0) return -1;
    used += got[r];
    if (static_cast<size_t>(got[r]) < reads.End(r) - reads.Begin(r)) break;
  }
  return used;
}

}  // namespace

WholeFileRead ReadWholeFile(const std::u16string& path, uint64_t maxSize, FileBytes& bytes) {
  bytes.clear();
  std::string native;
  if (!NativePath(path, &native) || native.empty()) return WholeFileRead::kNotFound;
  // Non-blocking so that a FIFO or device named in place of a file cannot hang the open.
  Descriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return WholeFileRead::kNotFound;
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return WholeFileRead::kNotFound;
  if (static_cast<uint64_t>(st.st_size) > maxSize) return WholeFileRead::kTooLarge;
  try {
    bytes.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return WholeFileRead::kTooLarge;
  }
  // The file as long as it was when opened; one that shrinks meanwhile ends where reading ends.
  const int64_t used = ReadByRanges(file.get(), bytes.data(), bytes.size());
  if (used < 0) {
    bytes.clear();
    return WholeFileRead::kNotFound;
  }
  bytes.resize(static_cast<size_t>(used));
  return WholeFileRead::kRead;
}

}  // namespace os
