#include "api/work_folder.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include "foundation/fs/file_system.h"
#include "foundation/text/encoding.h"
#include "os/folder_locks.h"
#include "os/native_paths.h"
#include "os/wide_files.h"

namespace {

bool EndsWithSeparator(const std::u16string& folder) {
  return !folder.empty() && (folder.back() == u'/' || folder.back() == u'\\');
}

// The file name without its extension; empty when the path has no separator or no '.'.
std::u16string FileStem(const std::u16string& path) {
  const char16_t separator = path.find(u'/') != std::u16string::npos ? u'/' : u'\\';
  const size_t lastSeparator = path.rfind(separator);
  const size_t lastDot = path.rfind(u'.');
  if (lastSeparator == std::u16string::npos || lastDot == std::u16string::npos) return {};
  std::u16string stem = lastDot > lastSeparator ? path.substr(lastSeparator + 1, lastDot - lastSeparator - 1)
                                                : path.substr(lastSeparator + 1);
  // A backslash is an ordinary character of a file name here; left in, it would split the
  // folder name into folders when the path is taken apart.
  for (char16_t& c : stem) {
    if (c == u'\\') c = u'_';
  }
  return stem;
}

}  // namespace

std::u16string BuildWorkFolderPath(const std::u16string& path, const std::u16string& tempFolder,
                                   const std::u16string& fallbackTempFolder,
                                   const std::u16string& timeStamp) {
  std::u16string folder = EndsWithSeparator(tempFolder) ? tempFolder : fallbackTempFolder;
  if (!folder.empty() && !EndsWithSeparator(folder)) folder += u'/';
  const std::u16string stem = FileStem(path);
  if (!stem.empty()) folder += stem + u"-";
  folder += timeStamp;
  folder += u'/';
  return folder;
}

namespace {

// The folder made for the path, or empty when none could be made.
std::u16string MakeWorkFolder(const std::u16string& folder) {
  if (folder.size() < 2) return {};
  const std::u16string base = folder.substr(0, folder.size() - 1);
  // The folders above it as they are needed; the folder itself only when it is new.
  IFileSystem::CreateFolderTree(base, false);
  int made = os::MakeFolder(base);
  if (made == 0) return folder;
  for (int n = 2; made == EEXIST; ++n) {
    const std::u16string candidate = base + u"-" + Utf8ToWStr(std::to_string(n));
    made = os::MakeFolder(candidate);
    if (made == 0) return candidate + u"/";
  }
  return {};
}

}  // namespace

std::u16string CreateWorkFolder(const std::u16string& folder) {
  const std::u16string made = MakeWorkFolder(folder);
  return made.empty() ? folder : made;
}

namespace {

bool AllDigits(const std::u16string& text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < u'0' || text[i] > u'9') return false;
  return true;
}

constexpr size_t kStampLength = 15;  // YYYYMMDD_hhmmss

}  // namespace

bool IsWorkFolderName(const std::u16string& name) {
  // The stamp ends the name, or is followed by "-N" for a second open within one second.
  size_t end = name.size();
  const size_t dash = name.rfind(u'-');
  if (dash != std::u16string::npos && dash + 1 < name.size() &&
      AllDigits(name, dash + 1, name.size() - dash - 1) && dash >= kStampLength)
    end = dash;
  for (size_t candidate : {end, name.size()}) {
    if (candidate < kStampLength) continue;
    const size_t stamp = candidate - kStampLength;
    if (!AllDigits(name, stamp, 8) || name[stamp + 8] != u'_' || !AllDigits(name, stamp + 9, 6)) continue;
    if (stamp == 0 || (stamp >= 2 && name[stamp - 1] == u'-')) return true;
  }
  return false;
}

int RemoveLeftBehindWorkFolders(const std::u16string& folder) {
  std::string native;
  if (folder.empty() || !os::NativePath(folder, &native)) return 0;
  int removed = 0;
  for (const std::string& name : os::FolderEntryNames(native)) {
    if (IsWorkFolderName(os::WidePath(name)) && os::RemoveFolderIfLeftBehind(native, name)) ++removed;
  }
  return removed;
}

namespace {

void RemoveLeftBehindOnce(const std::u16string& workFolder) {
  static std::once_flag once;
  std::call_once(once, [&] {
    std::u16string parent = workFolder;
    while (!parent.empty() && (parent.back() == u'/' || parent.back() == u'\\')) parent.pop_back();
    const size_t separator = parent.find_last_of(u"/");
    if (separator == std::u16string::npos) return;
    RemoveLeftBehindWorkFolders(parent.substr(0, separator + 1));
  });
}

}  // namespace

WorkFolder WorkFolder::Create(const std::u16string& folder) {
  RemoveLeftBehindOnce(folder);
  WorkFolder work;
  // A folder removed as left behind in the instant between its making and its lock is made
  // again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    work.path_ = MakeWorkFolder(folder);
    if (work.path_.empty()) break;
    std::string native;
    if (!os::NativePath(work.path_, &native) || work.lock_.Take(native) != ENOENT) break;
  }
  work.owned_ = !work.path_.empty();
  if (!work.owned_) work.path_ = folder;
  return work;
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : path_(std::move(other.path_)),
      owned_(std::exchange(other.owned_, false)),
      lock_(std::move(other.lock_)) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    owned_ = std::exchange(other.owned_, false);
    lock_ = std::move(other.lock_);
  }
  return *this;
}

WorkFolder::~WorkFolder() {
  Remove();
}

void WorkFolder::Remove() {
  if (owned_) os::RemoveFolderTree(path_);
  owned_ = false;
  lock_.Release();
}
