#pragma once
// Opening a file that a request names, for reading, so that what is checked is what is read:
// the open never waits on a FIFO or device, the descriptor must be a regular file, and the
// path the descriptor resolved to (after every link) is handed back for the caller's checks.
// Checked on the descriptor itself, nothing can change between the check and the read.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace pacewise::platform {

struct OpenedFile {
  UniqueFd fd;                // blocking reads
  std::string resolved_path;  // absolute, no links
  std::uint64_t size = 0;
};

enum class OpenFailure { cannot_open, not_a_regular_file };

struct OpenAttempt {
  std::optional<OpenedFile> file;
  OpenFailure failure = OpenFailure::cannot_open;
  int error = 0;  // errno of a failed open
};

OpenAttempt open_regular_file_for_reading(const std::string& path);

// The file a path names, every link followed, held only as a place (O_PATH): nothing is opened
// for reading, so a FIFO cannot hang the call and a device never sees it.
struct LocatedFile {
  UniqueFd fd;
  std::string resolved_path;  // absolute, no links
  unsigned mode = 0;          // st_mode
  std::uint64_t size = 0;
};

struct LocateAttempt {
  std::optional<LocatedFile> file;
  int error = 0;  // errno of a failed look-up
};

LocateAttempt locate_file(const std::string& path);

// The located file itself opened with `flags` (O_RDONLY, O_DIRECTORY, ...), never another file
// put in its place since; an invalid owner and errno set on failure.
UniqueFd open_located(const LocatedFile& file, int flags);

}  // namespace pacewise::platform
