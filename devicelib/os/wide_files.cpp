/*
 * Turns each UTF-16 path into a native one with NativePath and passes it to a POSIX call, giving
 * up before that call when the conversion fails or yields nothing. StatPath follows links while
 * EntryStat does not, so a dangling link fails in the first yet counts as an entry in the second.
 * FindFileIgnoringCase scans a folder only after StatPath has failed on the exact path.
 */
#include "os/wide_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "os/char_classes.h"
#include "os/safe_files.h"

namespace os {
namespace {

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  // Folding goes unit by unit, so names of unequal length cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCaseForFileName(a[i]) != FoldCaseForFileName(b[i])) return false;
  return true;
}

}  // namespace

// Writes kind only on success; after an error it keeps the caller's value.
int StatPath(const std::u16string& path, PathKind* kind) {
  std::string native;
  if (!NativePath(path, &native) || native.empty()) return EINVAL;
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return errno;
  *kind = S_ISDIR(st.st_mode)   ? PathKind::Folder
          : S_ISREG(st.st_mode) ? PathKind::RegularFile
                                : PathKind::Other;
  return 0;
}

namespace {
bool EntryStat(const std::u16string& path, struct stat* st) {
  std::string native;
  return NativePath(path, &native) && !native.empty() && ::lstat(native.c_str(), st) == 0;
}
}  // namespace

bool EntryExists(const std::u16string& path) {
  struct stat st {};
  return EntryStat(path, &st);
}

bool IsRegularEntry(const std::u16string& path) {
  struct stat st {};
  return EntryStat(path, &st) && S_ISREG(st.st_mode);
}

int MakeFolder(const std::u16string& path) {
  std::string native;
  if (!NativePath(path, &native) || native.empty()) return EINVAL;
  return ::mkdir(native.c_str(), 0777) == 0 ? 0 : errno;
}

int RemoveFile(const std::u16string& path) {
  std::string native;
  if (!NativePath(path, &native) || native.empty()) return EINVAL;
  return ::unlink(native.c_str()) == 0 ? 0 : errno;
}

namespace {
// With FTW_DEPTH a folder arrives as FTW_DP after its contents, when rmdir can succeed. A non-zero
// return stops the walk and becomes nftw's result.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  return (type == FTW_DP ? ::rmdir(path) : ::unlink(path)) == 0 ? 0 : errno;
}
}  // namespace

int RemoveFolderTree(const std::u16string& path) {
  std::string native;
  if (!NativePath(path, &native) || native.empty()) return EINVAL;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Depth first, and physical: a link to a folder elsewhere is removed as a link.
  const int rc = ::nftw(native.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  // -1 is nftw's own failure, with the cause in errno; a positive value is the error RemoveEntry
  // returned. Entries removed before the failure stay removed.
  return rc == 0 ? 0 : rc == -1 ? errno : rc;
}

int RenameNoReplace(const std::u16string& from, const std::u16string& to) {
  std::string a, b;
  if (!NativePath(from, &a) || !NativePath(to, &b) || a.empty() || b.empty()) return EINVAL;
  return RenameNoReplaceAt(a, b);
}

uint32_t DriveType(const std::u16string& path) {
  return path == u"/" ? 3 : 1;
}

std::u16string FindFileIgnoringCase(const std::u16string& path) {
  PathKind kind{};
  if (StatPath(path, &kind) == 0) return path;
  const size_t sep = path.find_last_of(u"/\\");
  // For "data/Run.DRK" sep is 4, giving folder "data" and name "Run.DRK"; for "/Run.DRK" sep is 0,
  // and one character is kept so that the folder is "/" and not empty.
  const std::u16string folder = sep == std::u16string::npos ? u"." : path.substr(0, sep == 0 ? 1 : sep);
  const std::u16string name = sep == std::u16string::npos ? path : path.substr(sep + 1);
  std::string native;
  if (name.empty() || !NativePath(folder, &native)) return {};
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return {};
  std::vector<std::u16string> matches;
  while (dirent* e = ::readdir(dir)) {
    const std::u16string entry = WidePath(e->d_name);
    if (SameIgnoringCase(entry, name)) matches.push_back(entry);
  }
  ::closedir(dir);
  if (matches.empty()) return {};
  // readdir promises no order, so sorting makes the choice repeatable: by unit value "RUN.drk"
  // comes before "run.drk".
  std::sort(matches.begin(), matches.end());
  return sep == std::u16string::npos ? matches.front() : path.substr(0, sep + 1) + matches.front();
}

}  // namespace os
