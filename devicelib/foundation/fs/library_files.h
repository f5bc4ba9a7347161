#pragma once
// The files the library keeps for itself in its folder tree (converter options, unit profile,
// prediction profiles) and every output it writes. A library file is read only when it is a
// regular file within its size limit, through a link only when the link stays inside the folder
// tree; an output is written whole to a new file beside it that then takes its place, so that a
// failed write leaves the old file as it was. Every refusal and failure is logged with its
// reason (the limit, the error).
#include <cstdint>
#include <string>
#include <string_view>

#include "os/safe_files.h"

enum class LibraryFileRead {
  kRead,      // bytes holds the file
  kMissing,   // no such file
  kUnusable,  // there, but not to be read: not a regular file, a link out, too large, unreadable
};

// Reads a file of the library's folder tree whole.
LibraryFileRead ReadLibraryFile(const std::u16string& path, uint64_t maxSize, std::string& bytes);

// Writes text whole and puts it at path: replacing what is there, or with onlyWhenMissing only
// where no entry of that name exists. False (and logged, but for an existing entry with
// onlyWhenMissing) when path keeps what it held.
bool WriteFileWhole(const std::u16string& path, std::string_view text, bool onlyWhenMissing = false);

// An output written in pieces to a new file beside path, which takes path's place on Commit.
// Nothing touches the disk before the first piece.
class OutputFile {
 public:
  explicit OutputFile(const std::u16string& path);
  ~OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::u16string& Path() const { return path_; }
  // True once a piece was given (even an empty one).
  bool Started() const { return started_; }
  void Write(std::string_view text);
  // Puts the whole output at path; false (and logged) when any step failed, and the file at path
  // is then what it was. An output that was never started is not written.
  bool Commit();
  // Drops what was written; path keeps what it held.
  void Discard() { file_.Discard(); }

 private:
  std::u16string path_;
  os::ReplacementFile file_;
  bool started_ = false;
};
