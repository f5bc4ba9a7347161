/*
 * Keeps a download in a temporary file and makes it the program by renaming it. The calls go
 * create_beside, write for each piece, finish, then replace. All of them work on the one open
 * descriptor, and the destructor deletes the file unless replace has set installed_.
 */
#include "shell/plugins/update_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pacewise::shell::update {

namespace {

ErrorText system_error(const std::string& what) {
  return ErrorText{what + ": " + std::strerror(errno)};
}

}  // namespace

Result<std::unique_ptr<PrivateDownload>> PrivateDownload::create_beside(
    const std::filesystem::path& program_file) {
  // The same folder means the same file system, which rename requires. mkostemp writes the chosen
  // name over the X characters.
  std::string pattern = (program_file.parent_path() / ".pacewise-update-XXXXXX").string();
  // mkstemp makes the file 0600 and opens it exclusively: nobody else can swap or read it.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return system_error("cannot create the download file beside " + program_file.string());
  return std::unique_ptr<PrivateDownload>(new PrivateDownload(fd, pattern));
}

PrivateDownload::~PrivateDownload() {
  if (!installed_) ::unlink(path_.c_str());
}

bool PrivateDownload::write(std::string_view bytes) {
  // One write may take just part of the bytes, so the loop drops what was taken and goes on; an
  // interrupted call is repeated.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

Result<void> PrivateDownload::finish() {
  if (::fsync(fd_.get()) != 0) return system_error("cannot write the download file " + path_.string());
  return {};
}

Result<void> PrivateDownload::replace(const std::filesystem::path& program_file) {
  struct stat program {};
  if (::stat(program_file.c_str(), &program) != 0)
    return system_error("cannot read " + program_file.string());
  // Mode and content are settled before the rename, so the program's name does not point to a file
  // that cannot be run or is half on disk.
  if (::fchmod(fd_.get(), program.st_mode & 07777) != 0 || ::fsync(fd_.get()) != 0)
    return system_error("cannot prepare the update " + path_.string());
  if (::rename(path_.c_str(), program_file.c_str()) != 0)
    return system_error("cannot replace " + program_file.string());
  installed_ = true;
  // The rename itself reaches the disk with the folder.
  platform::UniqueFd folder(::open(program_file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.get());
  return {};
}

}  // namespace pacewise::shell::update
