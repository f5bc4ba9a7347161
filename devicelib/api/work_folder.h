#pragma once
// The per-open work folder: the temp folder, the file's stem and the UTC time of the open.
#include <string>

#include "os/folder_locks.h"

// The folder's path (ending in '/'), from the opened path, the temp folder (used when it ends in
// a separator, else fallbackTempFolder) and a "YYYYMMDD_hhmmss" time stamp.
std::u16string BuildWorkFolderPath(const std::u16string& path, const std::u16string& tempFolder,
                                   const std::u16string& fallbackTempFolder, const std::u16string& timeStamp);

// Creates the folder for the path, or a sibling with "-2", "-3", ... appended when a folder of
// that name exists already (two opens of one name in one second), and answers the folder made.
// When nothing can be created the path is answered as it is: the parser then meets the
// missing folder when it makes its channel stores.
std::u16string CreateWorkFolder(const std::u16string& folder);

// True when name is a work folder's name as BuildWorkFolderPath and CreateWorkFolder make them:
// "[stem-]YYYYMMDD_hhmmss", maybe followed by "-N".
bool IsWorkFolderName(const std::u16string& name);

// Removes the work folders in folder that processes which have ended left behind (killed during
// an open): only folders of the work folder names, owned by this user, whose lock no living
// process holds. Answers how many went.
int RemoveLeftBehindWorkFolders(const std::u16string& folder);

// The work folder of one open, made by Create and removed with everything in it (channel
// stores, inflated copy) when its owner goes: a failed open and a closed file leave nothing
// behind in the temp folder. While it lives, its process holds the folder's lock, so that a
// process killed during an open leaves a folder the next start removes.
class WorkFolder {
 public:
  WorkFolder() = default;
  // Makes the folder as CreateWorkFolder does; owns it only when it was made here. The first
  // call of a process removes what ended processes left in the folder's parent.
  static WorkFolder Create(const std::u16string& folder);
  WorkFolder(WorkFolder&& other) noexcept;
  WorkFolder& operator=(WorkFolder&& other) noexcept;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder();

  // Ends with '/'.
  const std::u16string& Path() const { return path_; }
  void Remove();

 private:
  std::u16string path_;
  bool owned_ = false;
  os::FolderLock lock_;
};
