#include "parsers/drk/loader/backup_copy.h"

#include <vector>

#include "foundation/fs/file_system.h"
#include "os/file_descriptors.h"
#include "os/native_paths.h"

std::u16string DrkBackupPath(const std::u16string& path) {
  if (path.size() < 3) return path + u"bak";
  return path.substr(0, path.size() - 3) + u"bak";
}

void MakeDrkBackup(const std::u16string& path) {
  const std::u16string backup = DrkBackupPath(path);
  // On Windows "RUN.BAK" and "RUN.bak" are one file: one of any case is the backup already.
  if (!FindFileIgnoringCase(backup).empty()) return;
  std::string sourcePath;
  std::string targetPath;
  if (!os::NativePath(path, &sourcePath) || !os::NativePath(backup, &targetPath)) return;
  os::UniqueFd source;
  if (os::OpenRegularFileForReading(sourcePath, &source) != 0) return;
  // A file the loader refuses for its size gets no copy that could fill the disk.
  const int64_t length = os::DescriptorFileLength(source.Get());
  if (length < 0 || length > int64_t{0xFFFFFFFF}) return;
  os::UniqueFd target;
  // O_EXCL: an entry that appeared meanwhile (a link or folder included) is never opened.
  if (os::CreateNewFile(targetPath, &target) != 0) return;
  std::vector<uint8_t> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    int error = 0;
    const int64_t got = os::ReadSome(source.Get(), buffer.data(), buffer.size(), &error);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (os::WriteAll(target.Get(), buffer.data(), static_cast<size_t>(got)) != 0) {
      ok = false;
      break;
    }
  }
  if (target.Reset() != 0) ok = false;
  if (!ok) os::RemoveFileAt(targetPath);
}
