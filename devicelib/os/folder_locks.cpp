#include "os/folder_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace os {

namespace {

// Work folders hold a few levels of sub-folders; anything deeper is not one of ours.
constexpr int kDeepestTree = 16;

int LockWaiting(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

std::vector<std::string> EntryNames(int folderFd) {
  std::vector<std::string> names;
  const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

int RemoveTreeAtDepth(int parentFd, const std::string& name, int depth) {
  struct stat st {};
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name.c_str(), 0) == 0 ? 0 : errno;
  if (depth >= kDeepestTree) return ELOOP;
  UniqueFd folder(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return errno;
  int first = 0;
  for (const std::string& entry : EntryNames(folder.Get())) {
    const int error = RemoveTreeAtDepth(folder.Get(), entry, depth + 1);
    if (first == 0) first = error;
  }
  folder.Reset();
  if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && first == 0) first = errno;
  return first;
}

}  // namespace

int FolderLock::Take(const std::string& folder) {
  file_.Reset();
  if (folder.empty() || folder.find('\0') != std::string::npos) return EINVAL;
  std::string path = folder;
  if (path.back() != '/') path.push_back('/');
  path += kFolderLockName;
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  if (!fd) return errno;
  // Waits only while another process that found the folder unlocked removes it.
  if (const int error = LockWaiting(fd.Get()); error != 0) return error;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return errno;
  if (st.st_nlink == 0) return ENOENT;
  file_ = std::move(fd);
  return 0;
}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
  if (folder.empty() || folder.find('\0') != std::string::npos) return {};
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd ? EntryNames(fd.Get()) : std::vector<std::string>();
}

int RemoveTreeAt(int parentFd, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return EINVAL;
  return RemoveTreeAtDepth(parentFd, name, 0);
}

bool RemoveFolderIfLeftBehind(const std::string& parent, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  UniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parentFd) return false;
  struct stat entry {};
  if (::fstatat(parentFd.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(entry.st_mode) || entry.st_uid != ::geteuid()) return false;
  UniqueFd folder(::openat(parentFd.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return false;
  struct stat opened {};
  if (::fstat(folder.Get(), &opened) != 0 || opened.st_ino != entry.st_ino || opened.st_dev != entry.st_dev)
    return false;
  // A folder without a lock file is not known to be ours (or its process has not locked it yet).
  UniqueFd lock(
      ::openat(folder.Get(), kFolderLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!lock) return false;
  struct stat lockStat {};
  if (::fstat(lock.Get(), &lockStat) != 0 || !S_ISREG(lockStat.st_mode) || lockStat.st_uid != ::geteuid())
    return false;
  // Held: its process lives. Any other failure (a file system without locks) keeps it too.
  if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  folder.Reset();
  // The lock stays held until everything is gone, so a process that made the folder just now
  // waits for the removal and then makes a new one.
  return RemoveTreeAt(parentFd.Get(), name) == 0;
}

}  // namespace os
