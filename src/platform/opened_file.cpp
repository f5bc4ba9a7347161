/*
 * Both look-ups open first and then ask the descriptor, through fstat and its /proc/self/fd link,
 * what it is. Type, size and path therefore describe one file, even if the name is pointed
 * elsewhere meanwhile.
 */
#include "platform/opened_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pacewise::platform {

namespace {

// The kernel's name for an open file: every link on the way resolved; nullopt with errno set.
std::optional<std::string> resolved_path_of(int fd) {
  char resolved[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), resolved, sizeof resolved);
  // readlink cuts a long target without an error, so a result filling all 4096 bytes counts as too
  // long and 4095 is the longest taken. A target without a leading slash, such as a pipe's, gets
  // the same errno, because a readlink that succeeds sets none.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof resolved || resolved[0] != '/') {
    if (n >= 0) errno = ENAMETOOLONG;
    return std::nullopt;
  }
  return std::string(resolved, static_cast<std::size_t>(n));
}

}  // namespace

OpenAttempt open_regular_file_for_reading(const std::string& path) {
  OpenAttempt attempt;
  // c_str() ends at the first NUL, so a text with one inside would open a shorter name than the
  // one given.
  if (path.empty() || path.find('\0') != std::string::npos) {
    attempt.error = ENOENT;
    return attempt;
  }
  // O_NONBLOCK lets the open of a FIFO without a writer return at once; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    attempt.error = errno;
    return attempt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    attempt.error = errno;
    return attempt;
  }
  if (!S_ISREG(info.st_mode)) {
    attempt.failure = OpenFailure::not_a_regular_file;
    return attempt;
  }
  auto resolved = resolved_path_of(fd.get());
  if (!resolved) {
    attempt.error = errno;
    return attempt;
  }
  // Only the open needed O_NONBLOCK; the other status flags are read first so that they stay set.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    attempt.error = errno;
    return attempt;
  }
  attempt.file = OpenedFile{std::move(fd), std::move(*resolved), static_cast<std::uint64_t>(info.st_size)};
  return attempt;
}

LocateAttempt locate_file(const std::string& path) {
  LocateAttempt attempt;
  if (path.empty() || path.find('\0') != std::string::npos) {
    attempt.error = ENOENT;
    return attempt;
  }
  UniqueFd fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0) {
    attempt.error = errno;
    return attempt;
  }
  auto resolved = resolved_path_of(fd.get());
  if (!resolved) {
    attempt.error = errno;
    return attempt;
  }
  attempt.file = LocatedFile{std::move(fd), std::move(*resolved), static_cast<unsigned>(info.st_mode),
                             static_cast<std::uint64_t>(info.st_size)};
  return attempt;
}

UniqueFd open_located(const LocatedFile& file, int flags) {
  // Opening the descriptor's /proc entry opens the very file the descriptor holds.
  const std::string link = "/proc/self/fd/" + std::to_string(file.fd.get());
  return UniqueFd(::open(link.c_str(), flags | O_CLOEXEC | O_NOCTTY));
}

}  // namespace pacewise::platform
