#pragma once
// Reads a whole regular file into memory. Parsers work on this copy rather than on a mapping,
// so another process shortening the file cannot fault the reader.
#include <cstdint>
#include <string>
#include <vector>

namespace os {

enum class WholeFileRead {
  kRead,      // bytes holds the file as it was read
  kNotFound,  // missing, not a regular file, or not readable
  kTooLarge,  // longer than the limit, or memory ran out
};

WholeFileRead ReadWholeFile(const std::u16string& path, uint64_t maxSize, std::vector<uint8_t>& bytes);

}  // namespace os
