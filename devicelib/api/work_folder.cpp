#include "api/work_folder.h"

#include <cerrno>
#include <utility>

#include "foundation/fs/file_system.h"
#include "foundation/text/encoding.h"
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

WorkFolder WorkFolder::Create(const std::u16string& folder) {
  WorkFolder work;
  work.path_ = MakeWorkFolder(folder);
  work.owned_ = !work.path_.empty();
  if (!work.owned_) work.path_ = folder;
  return work;
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : path_(std::move(other.path_)), owned_(std::exchange(other.owned_, false)) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

WorkFolder::~WorkFolder() {
  Remove();
}

void WorkFolder::Remove() {
  if (owned_) os::RemoveFolderTree(path_);
  owned_ = false;
}
