/*
 * Puts logging and result mapping around the os layer's whole-file reads and replacing writes.
 * Wide paths are turned into native ones by Native, and error numbers into log text by ErrorText.
 * Writing goes either through WriteFileWhole in one call or through OutputFile, where Write calls
 * gather pieces and Commit places them.
 */
#include "foundation/fs/library_files.h"

#include <cstring>

#include "foundation/fs/app_folders.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "os/native_paths.h"

namespace {

// A path that cannot be converted becomes an empty string, which is then passed on to the os call.
std::string Native(const std::u16string& path) {
  std::string native;
  return os::NativePath(path, &native) ? native : std::string();
}

std::u16string ErrorText(int error) {
  char buffer[256];
  // This form of strerror_r returns the text, which need not lie in buffer, so the returned
  // pointer is what must be used.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return Utf8ToWStr(text ? text : "unknown error");
}

void LogWriteFailure(const std::u16string& path, int error) {
  DEVICELIB_LOG(kLogModuleFileSystem, kLogError, "WriteFileWhole",
                u"Can't write %s (%s): it keeps what it held", path.c_str(), ErrorText(error).c_str());
}

}  // namespace

// A missing file is reported without a log entry, and bytes is not cleared here in that case. The
// refusals and failures leave the switch by break, so they share the clearing of bytes and the
// kUnusable result.
LibraryFileRead ReadLibraryFile(const std::u16string& path, uint64_t maxSize, std::string& bytes) {
  constexpr const char* kName = "ReadLibraryFile";
  int error = 0;
  const std::string root = Native(CAppFolders::Instance().GetRootFolder());
  switch (os::ReadOwnFile(Native(path), root, maxSize, &bytes, &error)) {
    case os::OwnFileRead::kRead:
      return LibraryFileRead::kRead;
    case os::OwnFileRead::kMissing:
      return LibraryFileRead::kMissing;
    case os::OwnFileRead::kNotRegular:
      DEVICELIB_LOG(kLogModuleFileSystem, kLogError, kName, u"Not a regular file, not read: %s",
                    path.c_str());
      break;
    case os::OwnFileRead::kLinkOutside:
      DEVICELIB_LOG(kLogModuleFileSystem, kLogError, kName,
                    u"A link out of the folder tree, not followed: %s", path.c_str());
      break;
    case os::OwnFileRead::kTooLarge:
      DEVICELIB_LOG(kLogModuleFileSystem, kLogError, kName,
                    u"Larger than its limit of %llu bytes, not read: %s",
                    static_cast<unsigned long long>(maxSize), path.c_str());
      break;
    case os::OwnFileRead::kFailed:
      DEVICELIB_LOG(kLogModuleFileSystem, kLogError, kName, u"Can't read %s (%s)", path.c_str(),
                    ErrorText(error).c_str());
      break;
  }
  bytes.clear();
  return LibraryFileRead::kUnusable;
}

bool WriteFileWhole(const std::u16string& path, std::string_view text, bool onlyWhenMissing) {
  const int error = os::WriteFileWhole(Native(path), text,
                                       onlyWhenMissing ? os::ReplacementFile::Placing::kOnlyWhenMissing
                                                       : os::ReplacementFile::Placing::kReplace);
  // With onlyWhenMissing an existing entry is an expected outcome, so EEXIST is not logged, though
  // the result is still false.
  if (error != 0 && !(onlyWhenMissing && error == EEXIST)) LogWriteFailure(path, error);
  return error == 0;
}

OutputFile::OutputFile(const std::u16string& path) : path_(path), file_(Native(path)) {}

void OutputFile::Write(std::string_view text) {
  if (!started_) {
    // Never set back, not even by Commit or Discard, so Begin runs once per object and one object
    // serves one output.
    started_ = true;
    file_.Begin();
  }
  file_.Write(text);
}

bool OutputFile::Commit() {
  // No piece given counts as success and leaves the target alone, whereas Write("") followed by
  // Commit does go on to place a file.
  if (!started_) return true;
  const int error = file_.Commit(os::ReplacementFile::Placing::kReplace);
  if (error != 0) LogWriteFailure(path_, error);
  return error == 0;
}
