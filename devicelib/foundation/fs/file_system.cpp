#include "foundation/fs/file_system.h"

#include <cerrno>
#include <list>

#include "foundation/fs/path_text.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "os/file_descriptors.h"
#include "os/host_paths.h"
#include "os/wide_files.h"

namespace {

const char* const kStateName = "IFileSystem::get_file_state";

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

}  // namespace

int32_t IFileSystem::get_file_state(const std::u16string& path) {
  if (path.empty()) return kOther;
  std::u16string p = path;
  while (!p.empty() && IsSeparator(p.back())) p.pop_back();
  // The root itself keeps its separator.
  if (p.empty()) p = path.substr(0, 1);
  os::PathKind kind{};
  const int error = os::StatPath(p, &kind);
  if (error != 0) {
    if (error == ENOENT)
      DEVICELIB_LOG(kLogModuleFileSystem, kLogDebug, kStateName, u"Item not found (%s)", path.c_str());
    else if (error == EINVAL)
      DEVICELIB_LOG(kLogModuleFileSystem, kLogError, kStateName, u"Invalid parameter to _stat (%s)",
                    path.c_str());
    else
      DEVICELIB_LOG(kLogModuleFileSystem, kLogError, kStateName, u"Unexpected error in _stat (%s)",
                    path.c_str());
    return kNotFound;
  }
  if (kind == os::PathKind::Folder) return kFolder;
  if (kind == os::PathKind::RegularFile) return kRegularFile;
  return kOther;
}

bool IFileSystem::IsFile(const std::u16string& path) {
  return get_file_state(path) == kRegularFile;
}

bool IFileSystem::IsFolder(const std::u16string& path) {
  return get_file_state(path) == kFolder;
}

int32_t IFileSystem::CreateFolderTree(const std::u16string& path, bool namesFolder) {
  if (path.empty()) return 2;
  std::u16string current = path;
  if (namesFolder) {
    if (IsSeparator(current.back())) current.pop_back();
  } else {
    const uint64_t sep = FindLastPathSeparator(current);
    if (sep != kNoIndex) current.resize(static_cast<size_t>(sep));
  }
  // The walk stops at a drive root; here the root of an absolute path is what is left of it
  // once its first component is cut off.
  const bool absolute = IsSeparator(path.front());
  std::list<std::u16string> missing;
  while (get_file_state(current) != kFolder) {
    if ((current.empty() && absolute) || os::DriveType(current) != 1) break;
    const uint64_t sep = FindLastPathSeparator(current);
    if (sep == kNoIndex) return 2;
    missing.push_front(current.substr(static_cast<size_t>(sep) + 1));
    current.resize(static_cast<size_t>(sep));
  }
  for (const auto& name : missing) {
    current += u'/';
    current += name;
    if (name.empty()) continue;  // a doubled separator names no new folder
    if (os::MakeFolder(current) != 0 && get_file_state(current) != kFolder) return 1;
  }
  return 0;
}

int32_t IFileSystem::CreatePathFolders(const std::u16string& path, bool includeLast) {
  if (path.empty()) return 2;
  std::vector<std::u16string> components;
  SplitPathComponents(path, components, includeLast);
  if (components.empty()) return 2;
  if (IsFolder(GetFolderPart(path, true)) && (!includeLast || IsFolder(path))) return 0;
  // On Windows the first component is the drive and is never made; the drive of an absolute
  // path here is the root "/", so its first component is a folder like any other.
  std::u16string current;
  auto next = components.rbegin();
  if (IsSeparator(path.front())) {
    current = u"/";
  } else {
    current = *next + u'/';
    ++next;
  }
  for (; next != components.rend(); ++next) {
    current = current == u"/" ? current + *next : JoinPath(current, *next, u'/');
    if (!IsFolder(current) && os::MakeFolder(current) != 0) return 1;
  }
  return 0;
}

bool IFileSystem::RemoveFile(const std::u16string& path) {
  return os::RemoveFile(path) == 0;
}

bool IFileSystem::RenameFile(const std::u16string& source, const std::u16string& target) {
  if (get_file_state(source) != kRegularFile) return false;
  return os::RenameNoReplace(source, target) == 0;
}

bool IFileSystem::LeggiFileAsTextLines(const std::u16string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string native;
  os::UniqueFd file;
  if (!os::NativePath(path, &native) || os::OpenRegularFileForReading(native, &file) != 0) {
    DEVICELIB_LOG(kLogModuleFileSystem, kLogDebug, "IFileSystem::LeggiFileAsTextLines", u"Can't open file %s",
                  path.c_str());
    return false;
  }
  std::string text;
  char buffer[65536];
  int error = 0;
  for (int64_t got; (got = os::ReadSome(file.Get(), buffer, sizeof buffer, &error)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  SplitTextLines(text, lines);
  return true;
}

void SplitTextLines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  // As a text stream reads it: a last line break gives a last empty line, and CR LF is one
  // line break except at the very end.
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  lines.push_back(text.substr(start));
}

std::u16string FindFileIgnoringCase(const std::u16string& path) {
  return os::FindFileIgnoringCase(path);
}

std::u16string GetSystemTempFolder() {
  return os::WidePath(os::TempFolderPath());
}
