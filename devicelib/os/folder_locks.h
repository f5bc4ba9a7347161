#pragma once
// Work folders that outlive a killed process: the process that works in a folder holds a lock
// on a file inside it for as long as it lives (the system drops the lock when the process ends,
// however it ends), so a later process can tell a folder left behind from one still in use.
#include <string>
#include <vector>

#include "os/file_descriptors.h"

namespace os {

// The lock file's name inside a work folder.
inline constexpr char kFolderLockName[] = ".owner.lock";

// Holds the lock of one folder; destroying it releases the lock.
class FolderLock {
 public:
  FolderLock() = default;
  // Creates the lock file in the (new, empty) folder and takes its lock. Answers 0, ENOENT when
  // the folder went away meanwhile (removed as left behind before the lock was held: make it
  // again), or another error code.
  int Take(const std::string& folder);
  explicit operator bool() const { return static_cast<bool>(file_); }
  void Release() { file_.Reset(); }

 private:
  UniqueFd file_;
};

// The names in the folder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> FolderEntryNames(const std::string& folder);

// Removes the folder parent/name with everything in it when it was left behind: a folder (not a
// link) owned by this user, holding a lock file that no living process holds. Nothing below it
// is followed through a link. True when it was removed.
bool RemoveFolderIfLeftBehind(const std::string& parent, const std::string& name);

// Removes the entry name of the open folder parentFd and, for a folder, everything below it,
// through descriptors only (no link is followed, whatever changes meanwhile). Answers 0 or the
// error code.
int RemoveTreeAt(int parentFd, const std::string& name);

}  // namespace os
