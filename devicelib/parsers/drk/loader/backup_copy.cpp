#include "parsers/drk/loader/backup_copy.h"

#include <vector>

#include "foundation/fs/file_system.h"
#include "platform/file_descriptors.h"
#include "platform/native_paths.h"

std::u16string DrkBackupPath(const std::u16string& path) {
  if (path.size() < 3) return path + u"bak";
  return path.substr(0, path.size() - 3) + u"bak";
}

bool MakeDrkBackup(const std::u16string& path) {
  const std::u16string backup = DrkBackupPath(path);
  // On Windows "RUN.BAK" and "RUN.bak" are one file: one of any case is the backup already.
  if (!FindFileIgnoringCase(backup).empty()) return false;
  std::string sourcePath;
  std::string targetPath;
  if (!platform::NativePath(path, &sourcePath) || !platform::NativePath(backup, &targetPath)) return false;
  platform::UniqueFd source;
  if (platform::OpenRegularFileForReading(sourcePath, &source) != 0) return false;
  // A file the loader refuses for its size gets no copy that could fill the disk.
  const int64_t length = platform::DescriptorFileLength(source.Get());
  if (length < 0 || length > int64_t{0xFFFFFFFF}) return false;
  platform::UniqueFd target;
  // O_EXCL: an entry that appeared meanwhile (a link or folder included) is never opened.
  if (platform::CreateNewFile(targetPath, &target) != 0) return false;
  std::vector<uint8_t> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    int error = 0;
    const int64_t got = platform::ReadSome(source.Get(), buffer.data(), buffer.size(), &error);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (platform::WriteAll(target.Get(), buffer.data(), static_cast<size_t>(got)) != 0) {
      ok = false;
      break;
    }
  }
  if (target.Reset() != 0) ok = false;
  if (!ok) platform::RemoveFileAt(targetPath);
  return ok;
}
