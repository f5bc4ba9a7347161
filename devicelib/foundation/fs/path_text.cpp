/*
 * Cuts and joins path texts purely by their characters, without asking the disk whether anything
 * exists. The cutting functions build on FindLastPathSeparator, and runs of separators are treated
 * as one where folders are cut or joined. GetOpenFileLength stands apart and works on an open
 * descriptor.
 */
#include "foundation/fs/path_text.h"

#include "os/file_descriptors.h"

namespace {

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

}  // namespace

uint64_t FindLastPathSeparator(const std::u16string& path) {
  const size_t i = path.find_last_of(u"/\\");
  return i == std::u16string::npos ? kNoIndex : i;
}

// "C:/a//b" has its last separator at 5 and n drops to 4, giving "C:/a", or "C:/a/" with
// keepSeparator. "C:/a/" gives "C:/a" either way.
std::u16string GetFolderPart(const std::u16string& path, bool keepSeparator) {
  const uint64_t sep = FindLastPathSeparator(path);
  if (sep == kNoIndex) return {};
  size_t n = static_cast<size_t>(sep);
  while (n > 0 && IsSeparator(path[n - 1])) --n;
  if (keepSeparator && n + 1 != path.size()) ++n;
  return path.substr(0, n);
}

std::u16string GetFileNamePart(const std::u16string& path) {
  const uint64_t sep = FindLastPathSeparator(path);
  return sep == kNoIndex ? path : path.substr(static_cast<size_t>(sep) + 1);
}

std::u16string GetTextAfterIndex(const std::u16string& text, uint64_t index) {
  // kNoIndex is tested first because adding 1 to it wraps to 0, which would return the whole text.
  if (index == kNoIndex || index + 1 >= text.size()) return {};
  return text.substr(static_cast<size_t>(index) + 1);
}

std::u16string GetFileExtension(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return {};
  const uint64_t sep = FindLastPathSeparator(path);
  // A dot before the last separator belongs to a folder: "C:/v1.2/tool" has no extension.
  if (sep != kNoIndex && dot < sep) return {};
  return path.substr(dot + 1);
}

// "C:/a//b/f.txt" with includeName gives "f.txt", "b", "a", "C:". The root of an absolute path is
// not listed: "/a/b" gives "b", "a".
void SplitPathComponents(const std::u16string& path, std::vector<std::u16string>& list, bool includeName) {
  list.clear();
  if (includeName) {
    std::u16string name = GetFileNamePart(path);
    if (!name.empty()) list.push_back(std::move(name));
  }
  std::u16string work = GetFolderPart(path, false);
  while (!work.empty()) {
    const uint64_t sep = FindLastPathSeparator(work);
    if (sep == kNoIndex) {
      list.push_back(work);
      break;
    }
    list.push_back(work.substr(static_cast<size_t>(sep) + 1));
    size_t cut = static_cast<size_t>(sep);
    while (cut > 0 && IsSeparator(work[cut - 1])) --cut;
    work.resize(cut);
  }
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name, char16_t separator) {
  size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1])) --end;
  size_t start = 0;
  while (start < name.size() && IsSeparator(name[start])) ++start;
  const std::u16string trimmed = name.substr(start);
  // A folder that is empty or only separators adds nothing, so joining "/" and "a" gives "a"; a
  // caller that needs the root must add it itself.
  if (end == 0) return trimmed;
  return folder.substr(0, end) + separator + trimmed;
}

// path is read again after each output is written, so no output may point at path itself.
void SplitPath(const std::u16string& path, std::u16string* folder, std::u16string* name,
               std::u16string* extension) {
  if (folder) *folder = GetFolderPart(path, true);
  if (name) {
    const uint64_t sep = FindLastPathSeparator(path);
    const size_t start = sep == kNoIndex ? 0 : static_cast<size_t>(sep) + 1;
    const size_t dot = path.rfind(u'.');
    const size_t end = dot != std::u16string::npos && dot >= start ? dot : path.size();
    *name = path.substr(start, end - start);
  }
  if (extension) *extension = GetFileExtension(path);
}

int64_t GetOpenFileLength(int fd) {
  return os::DescriptorFileLength(fd);
}
