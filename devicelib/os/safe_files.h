#pragma once
// How the library reads the files it keeps for itself and writes every file it makes: a read
// takes a regular file only (a FIFO never hangs it), follows no link out of a given folder and
// stops at a size limit; a write goes to a new file beside the target, which takes the target's
// place only when it is whole, so a full disk or a cut-off write leaves the old file as it was
// and a link or a hard link at the target is replaced, never written through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/file_descriptors.h"

namespace os {

enum class OwnFileRead {
  kRead,         // bytes holds the whole file
  kMissing,      // no entry of that name, or a link to nothing
  kNotRegular,   // a folder, FIFO, socket or device
  kLinkOutside,  // a link whose target lies outside the folder the file belongs to
  kTooLarge,     // longer than the limit
  kFailed,       // any other error (error holds its code)
};

// Reads the file at nativePath whole. A link at that name is followed only when its target
// lies inside insideFolder (never when insideFolder is empty).
OwnFileRead ReadOwnFile(const std::string& nativePath, const std::string& insideFolder, uint64_t maxSize,
                        std::string* bytes, int* error);

// Renames from to to unless an entry named to exists (EEXIST), atomically; answers 0 or the
// error code.
int RenameNoReplaceAt(const std::string& from, const std::string& to);

// A file written whole beside its target and then put in its place.
class ReplacementFile {
 public:
  enum class Placing {
    kReplace,          // takes the place of whatever entry has the target's name
    kOnlyWhenMissing,  // only where no entry has that name (a dangling link counts as one)
  };

  explicit ReplacementFile(std::string target) : target_(std::move(target)) {}
  ~ReplacementFile() { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const std::string& Target() const { return target_; }
  // Creates the new file beside the target ("<target>.<pid>-<n>.tmp", never an existing entry);
  // answers 0 or the error code, which also sticks as Error().
  int Begin();
  bool IsOpen() const { return static_cast<bool>(file_); }
  // Appends; after the first failure every write is dropped and the failure sticks.
  int Write(std::string_view bytes);
  // Closes the new file and, when every write went through, renames it to the target; the new
  // file is removed on any failure. Answers 0 or the first error code.
  int Commit(Placing placing);
  // Removes the new file; the target stays as it was.
  void Discard();
  int Error() const { return error_; }

 private:
  std::string target_;
  std::string temporary_;
  UniqueFd file_;
  int error_ = 0;
};

// Writes bytes whole to target as a ReplacementFile does; answers 0 or the error code.
int WriteFileWhole(const std::string& target, std::string_view bytes, ReplacementFile::Placing placing);

}  // namespace os
