#pragma once
// The work files of a version-500 open, in the open's own work folder. They are created only
// when nothing of that name is there (no link is followed, no file of someone else reused),
// read and written with explicit offsets, and removed by the open that created them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "os/file_descriptors.h"

class AnalysisWorkFile {
 public:
  // A new file for reading and writing, mode 0600; false when the name exists or cannot be made.
  bool Create(const std::string& path);
  // An existing regular file, for reading; a symbolic link is not followed.
  bool OpenForReading(const std::string& path);
  bool IsOpen() const { return static_cast<bool>(fd_); }
  void Close() { fd_.Reset(); }
  // Reads up to size bytes at offset; answers the count read (short only at the file's end or
  // on an error).
  size_t ReadAt(uint64_t offset, void* into, size_t size) const;
  // Writes all bytes at offset.
  bool WriteAt(uint64_t offset, const void* data, size_t size) const;
  uint64_t Length() const;

 private:
  os::UniqueFd fd_;
};

// Removes a work file when it goes, once the open has created it.
class WorkFileRemoval {
 public:
  explicit WorkFileRemoval(std::string path) : path_(std::move(path)) {}
  ~WorkFileRemoval();
  WorkFileRemoval(const WorkFileRemoval&) = delete;
  WorkFileRemoval& operator=(const WorkFileRemoval&) = delete;
  void Arm() { armed_ = true; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool armed_ = false;
};
