/*
 * Opens, reads, writes, measures, cuts and removes files over POSIX calls, reporting failure
 * through return values. Each opener keeps its new descriptor in a local UniqueFd and moves it to
 * the caller only after the last check, so a failure closes it and leaves the caller's object
 * untouched. The calls that take a plain int borrow the descriptor and never close it.
 */
#include "os/file_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace os {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int UniqueFd::Reset() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_);
  fd_ = -1;
  // The descriptor is given up even when close fails: after EINTR Linux has already freed the
  // number, so a second close could hit a file that another thread opened meanwhile.
  return rc == 0 || errno == EINTR ? 0 : errno;
}

namespace {

// Opens without waiting (O_NONBLOCK), refuses anything but a regular file by the descriptor's
// own type, then makes the descriptor block again.
int OpenRegular(const std::string& nativePath, int flags, UniqueFd* file) {
  if (nativePath.empty() || nativePath.find('\0') != std::string::npos) return EINVAL;
  UniqueFd fd(::open(nativePath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd) return errno;
  struct stat st {};
  // Asking the descriptor, not the path, means the file checked is the file used, even if the name
  // is repointed after the open.
  if (::fstat(fd.Get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kNotARegularFile;
  const int status = ::fcntl(fd.Get(), F_GETFL);
  // Only the O_NONBLOCK bit is cleared, so O_APPEND stays set for the appending caller.
  if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) return errno;
  *file = std::move(fd);
  return 0;
}

}  // namespace

int OpenRegularFileForReading(const std::string& nativePath, UniqueFd* file) {
  return OpenRegular(nativePath, O_RDONLY, file);
}

int CheckRegularFile(const std::string& nativePath) {
  UniqueFd file;
  return OpenRegularFileForReading(nativePath, &file);
}

int CreateNewFile(const std::string& nativePath, UniqueFd* file) {
  if (nativePath.empty() || nativePath.find('\0') != std::string::npos) return EINVAL;
  UniqueFd fd(::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd) return errno;
  *file = std::move(fd);
  return 0;
}

int OpenForAppending(const std::string& nativePath, bool create, UniqueFd* file) {
  return OpenRegular(nativePath, O_WRONLY | O_NOFOLLOW | O_APPEND | (create ? O_CREAT : 0), file);
}

int64_t ReadSome(int fd, void* buffer, size_t size, int* error) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

int WriteAll(int fd, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, next, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A zero-byte result makes no progress and sets no errno, so it ends the loop with EIO instead
    // of spinning.
    if (put == 0) return EIO;
    next += put;
    size -= static_cast<size_t>(put);
  }
  return 0;
}

int64_t DescriptorFileLength(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

int TruncateDescriptor(int fd, int64_t length) {
  for (;;) {
    if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int64_t FreeSpaceOf(int fd) {
  struct statvfs fs {};
  if (::fstatvfs(fd, &fs) != 0) return -1;
  // f_bavail counts units of f_frsize: 1000 of them at 4096 give 4096000 bytes.
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

int RemoveFileAt(const std::string& nativePath) {
  if (nativePath.empty() || nativePath.find('\0') != std::string::npos) return EINVAL;
  return ::unlink(nativePath.c_str()) == 0 ? 0 : errno;
}

}  // namespace os
