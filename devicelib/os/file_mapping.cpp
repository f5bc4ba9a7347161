#include "os/file_mapping.h"

#include "os/file_descriptors.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

uint32_t AllocationGranularity() {
  return 65536;
}

int OpenFileForMapping(const std::string& utf8Path, bool write, int* error) {
  if (utf8Path.empty() || utf8Path.find('\0') != std::string::npos) {  // names no file
    *error = EINVAL;
    return -1;
  }
  // Never waits on a FIFO or device, and maps nothing but a regular file.
  const int fd = write ? ::open(utf8Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666)
                       : ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = S_ISREG(st.st_mode) ? errno : kNotARegularFile;
    ::close(fd);
    return -1;
  }
  return fd;
}

bool GetFileLength(int fd, int64_t* length, int* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = errno;
    return false;
  }
  *length = st.st_size;
  return true;
}

bool ReserveFileLength(int fd, int64_t length, int* error) {
  int64_t current = 0;
  if (!GetFileLength(fd, &current, error)) return false;
  if (current >= length) return true;
  const int rc = ::posix_fallocate(fd, current, length - current);
  if (rc == 0) return true;
  if (rc == EOPNOTSUPP || rc == EINVAL) {  // file systems without reservation: grow sparsely
    if (::ftruncate(fd, length) == 0) return true;
    *error = errno;
    return false;
  }
  *error = rc;
  return false;
}

void* MapFileView(int fd, bool write, int64_t offset, size_t length, int* error) {
  if (length == 0) {
    *error = EINVAL;
    return nullptr;
  }
  void* p = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd,
                   static_cast<off_t>(offset));
  if (p == MAP_FAILED) {
    *error = errno;
    return nullptr;
  }
  return p;
}

bool UnmapFileView(void* base, size_t length, int* error) {
  if (::munmap(base, length) == 0) return true;
  *error = errno;
  return false;
}

bool SetFileLength(int fd, int64_t length, int* error) {
  if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return true;
  *error = errno;
  return false;
}

bool WriteFileAt(int fd, const void* data, size_t size, int64_t offset, int* error) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      *error = put < 0 ? errno : EIO;
      return false;
    }
    bytes += put;
    size -= static_cast<size_t>(put);
    offset += put;
  }
  return true;
}

bool FlushFile(int fd, int* error) {
  // The page cache is shared with every reader of the file, so the written data are visible at
  // once; the flush only hands them to the disk, without waiting for it.
  if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return true;
  if (errno == ESPIPE || errno == EINVAL) return true;  // nothing to write back on this file
  *error = errno;
  return false;
}

bool CloseFile(int fd, int* error) {
  if (::close(fd) == 0) return true;
  *error = errno;
  return false;
}

}  // namespace os
