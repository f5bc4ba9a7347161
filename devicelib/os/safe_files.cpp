#include "os/safe_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace os {

namespace {

bool UsablePath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

// The path with every link resolved, or empty.
std::string Resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : std::string();
}

bool LiesInside(const std::string& resolved, const std::string& folder) {
  std::string root = Resolved(folder);
  if (root.empty() || resolved.empty()) return false;
  if (root.back() != '/') root.push_back('/');
  return resolved.compare(0, root.size(), root) == 0;
}

int OpenForOwnRead(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

OwnFileRead ReadOwnFile(const std::string& nativePath, const std::string& insideFolder, uint64_t maxSize,
                        std::string* bytes, int* error) {
  bytes->clear();
  *error = 0;
  if (!UsablePath(nativePath)) {
    *error = EINVAL;
    return OwnFileRead::kFailed;
  }
  UniqueFd fd(OpenForOwnRead(nativePath));
  if (!fd && errno == ELOOP) {
    // A link at the name: its target, opened without following links again, when it stays in
    // the folder.
    const std::string target = Resolved(nativePath);
    if (target.empty()) {
      if (errno == ENOENT) return OwnFileRead::kMissing;
      *error = errno;
      return OwnFileRead::kFailed;
    }
    if (insideFolder.empty() || !LiesInside(target, insideFolder)) return OwnFileRead::kLinkOutside;
    fd = UniqueFd(OpenForOwnRead(target));
  }
  if (!fd) {
    if (errno == ENOENT) return OwnFileRead::kMissing;
    // A FIFO without a writer, or a device without its hardware, refuses a non-blocking open.
    if (errno == ENXIO || errno == ELOOP) return OwnFileRead::kNotRegular;
    *error = errno;
    return OwnFileRead::kFailed;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    *error = errno;
    return OwnFileRead::kFailed;
  }
  if (!S_ISREG(st.st_mode)) return OwnFileRead::kNotRegular;
  if (static_cast<uint64_t>(st.st_size) > maxSize) return OwnFileRead::kTooLarge;
  const int status = ::fcntl(fd.Get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    *error = errno;
    return OwnFileRead::kFailed;
  }
  bytes->reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const int64_t got = ReadSome(fd.Get(), buffer, sizeof buffer, error);
    if (got < 0) {
      bytes->clear();
      return OwnFileRead::kFailed;
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the limit as well.
    if (bytes->size() + static_cast<uint64_t>(got) > maxSize) {
      bytes->clear();
      return OwnFileRead::kTooLarge;
    }
    bytes->append(buffer, static_cast<size_t>(got));
  }
  return OwnFileRead::kRead;
}

int RenameNoReplaceAt(const std::string& from, const std::string& to) {
  if (!UsablePath(from) || !UsablePath(to)) return EINVAL;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a hard link fails on an existing target just
  // as atomically, then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int e = errno;
    ::unlink(to.c_str());
    return e;
  }
  return 0;
}

int ReplacementFile::Begin() {
  Discard();
  error_ = 0;
  if (!UsablePath(target_)) return error_ = EINVAL;
  static std::atomic<unsigned> counter{0};
  const std::string base = target_ + "." + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + std::to_string(counter.fetch_add(1)) + ".tmp";
    // O_EXCL with O_NOFOLLOW: never an entry that is there already, a link included.
    UniqueFd fd(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd) {
      if (errno == EEXIST) continue;
      return error_ = errno;
    }
    // A file that is replaced keeps its permissions.
    struct stat old {};
    if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.Get(), old.st_mode & 07777);
    temporary_ = candidate;
    file_ = std::move(fd);
    return 0;
  }
  return error_ = EEXIST;
}

int ReplacementFile::Write(std::string_view bytes) {
  if (error_ != 0) return error_;
  if (!file_) return error_ = EBADF;
  if (bytes.empty()) return 0;
  error_ = WriteAll(file_.Get(), bytes.data(), bytes.size());
  return error_;
}

int ReplacementFile::Commit(Placing placing) {
  if (!file_ && error_ == 0) error_ = EBADF;
  if (file_) {
    const int closed = file_.Reset();
    if (error_ == 0) error_ = closed;
  }
  if (error_ == 0) {
    if (placing == Placing::kReplace)
      error_ = ::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
    else
      error_ = RenameNoReplaceAt(temporary_, target_);
    if (error_ == 0) temporary_.clear();
  }
  Discard();
  return error_;
}

void ReplacementFile::Discard() {
  file_.Reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

int WriteFileWhole(const std::string& target, std::string_view bytes, ReplacementFile::Placing placing) {
  ReplacementFile file(target);
  if (const int error = file.Begin(); error != 0) return error;
  file.Write(bytes);
  return file.Commit(placing);
}

}  // namespace os
