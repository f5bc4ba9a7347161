#pragma once
// One lock per file path: two conversions of the same AVI would write the same temporary
// file, so the second waits for the first (and then finds its MP4).
#include <memory>
#include <string>

namespace pacewise {

class PathLock {
 public:
  // Blocks until no other PathLock holds `key`.
  explicit PathLock(const std::string& key);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

  struct Entry;

 private:
  std::string key_;
  Entry* entry_;
};

// The key under which two spellings of one file meet: symbolic links and "." or ".."
// resolved as far as the path exists, the rest normalised as text.
std::string path_lock_key(const std::string& path);

}  // namespace pacewise
