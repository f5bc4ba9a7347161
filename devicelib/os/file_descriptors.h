#pragma once
// Descriptors of files that the library reads and writes itself, with the plain read and write
// calls. A file of the user is opened only when it is a regular file: a FIFO or a device could
// block the open or the reads for ever.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// The error code for a path that names something other than a regular file.
constexpr int kNotARegularFile = ENODEV;

// Owns one descriptor and closes it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release();
  // Closes the descriptor now; answers 0 or the error of the close (a failed write-back).
  int Reset();

 private:
  int fd_ = -1;
};

// Opens an existing regular file for reading. The open never waits (O_NONBLOCK), the type is
// taken from the descriptor itself, and the descriptor then reads in blocking mode. Answers 0
// or the error code (kNotARegularFile for a folder, FIFO, socket or device).
int OpenRegularFileForReading(const std::string& nativePath, UniqueFd* file);
// 0 when the path names a regular file, else the error code, as OpenRegularFileForReading.
int CheckRegularFile(const std::string& nativePath);
// Creates a file for writing; a file that exists already is never opened (EEXIST).
int CreateNewFile(const std::string& nativePath, UniqueFd* file);
// Opens a regular file for appending, creating it first when create is set (else ENOENT for a
// missing one). A link is not followed and anything but a regular file is refused, so an output
// the library keeps appending to cannot be turned into a write elsewhere.
int OpenForAppending(const std::string& nativePath, bool create, UniqueFd* file);

// One read of up to size bytes (restarted after a signal): the count read, 0 at the end, or
// -1 with the error code.
int64_t ReadSome(int fd, void* buffer, size_t size, int* error);
// Writes all bytes; answers 0 or the error code.
int WriteAll(int fd, const void* data, size_t size);
// The file's length, or -1.
int64_t DescriptorFileLength(int fd);
// Cuts the file back to length bytes; answers 0 or the error code.
int TruncateDescriptor(int fd, int64_t length);
// The bytes an unprivileged writer may still write on the descriptor's file system, or -1.
int64_t FreeSpaceOf(int fd);
// Removes a file by its path (UTF-8 bytes); answers 0 or the error code.
int RemoveFileAt(const std::string& nativePath);

}  // namespace os
