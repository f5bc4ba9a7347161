/*
 * Wraps one descriptor for work files, reading and writing at explicit offsets so that calls
 * depend on no shared file position. Both ways of opening drop the earlier descriptor first, so a
 * failed open leaves the object closed. Transfers loop over partial results, and removal by path
 * happens only after Arm.
 */
#include "parsers/drk/analysis_data/analysis_work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool AnalysisWorkFile::Create(const std::string& path) {
  fd_.Reset();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  fd_ =
      os::UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  return IsOpen();
}

bool AnalysisWorkFile::OpenForReading(const std::string& path) {
  fd_.Reset();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, before fstat can turn it
  // down; the flag is cleared once the file is known to be regular.
  os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  fd_ = std::move(fd);
  return true;
}

size_t AnalysisWorkFile::ReadAt(uint64_t offset, void* into, size_t size) const {
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(into);
  while (done < size) {
    const ssize_t got = ::pread(fd_.Get(), bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file's end; on an error too, the bytes read so far still count.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool AnalysisWorkFile::WriteAt(uint64_t offset, const void* data, size_t size) const {
  size_t done = 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (done < size) {
    const ssize_t put = ::pwrite(fd_.Get(), bytes + done, size - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

uint64_t AnalysisWorkFile::Length() const {
  const int64_t length = os::DescriptorFileLength(fd_.Get());
  return length > 0 ? static_cast<uint64_t>(length) : 0;
}

WorkFileRemoval::~WorkFileRemoval() {
  if (armed_) os::RemoveFileAt(path_);
}
