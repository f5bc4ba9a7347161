#include "os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "os/wide_files.h"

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
  size_t used = 0;
  while (used < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return WholeFileRead::kNotFound;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return WholeFileRead::kRead;
}

}  // namespace os
