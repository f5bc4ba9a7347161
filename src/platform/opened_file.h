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

}  // namespace pacewise::platform
