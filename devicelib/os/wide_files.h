#pragma once
// The C run-time's wide file functions, over POSIX calls on UTF-8 paths. Each answers 0 or the
// system error code. A path holding a zero unit names no file (EINVAL) rather than a shorter one.
#include <cstdint>
#include <string>

#include "os/native_paths.h"

namespace os {

enum class PathKind { Folder, RegularFile, Other };

int StatPath(const std::u16string& path, PathKind* kind);
// The entry itself, a link not followed: whether any entry has that name, and whether it is a
// regular file (not a link to one).
bool EntryExists(const std::u16string& path);
bool IsRegularEntry(const std::u16string& path);
int MakeFolder(const std::u16string& path);
int RemoveFile(const std::u16string& path);  // files only, never folders
// Removes the folder and everything below it; links inside are removed, never followed.
int RemoveFolderTree(const std::u16string& path);
// Refuses to replace an existing target (EEXIST), as a Windows rename does.
int RenameNoReplace(const std::u16string& from, const std::u16string& to);

// GetDriveTypeW's answer for a text: 1 when it is no drive root, 3 (fixed) for the file-system
// root "/". Removable (2) and remote (4) roots do not arise here.
uint32_t DriveType(const std::u16string& path);

// The existing file that path names: the path itself when it exists, else the entry of the same
// folder whose name differs only in letter case (the first in name order). Empty when none.
std::u16string FindFileIgnoringCase(const std::u16string& path);

}  // namespace os
