#pragma once
// The line and section format shared by the post-processing settings files ("FIA.txt",
// "FMI-limiter.txt", "Exporter.txt") and the maximum-boost table, and their number rule.
// These files are hand-edited text, so every reader here is bounded: an oversized file reads
// as unreadable and an overlong line as an empty one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drk_post {

inline constexpr uint64_t kLargestSettingsFile = uint64_t{8} << 20;
inline constexpr size_t kLongestSettingsLine = 4096;

// Lines split at LF, one CR before each LF dropped; a last line end gives a last empty line.
// False (and no lines) when the file is missing, no regular file, unreadable or larger than
// kLargestSettingsFile; an empty file gives no lines. Lines longer than kLongestSettingsLine
// are kept as empty lines, which match no key.
bool ReadSettingsLines(const std::u16string& path, std::vector<std::string>& lines);

// A copy with A-Z turned to a-z and nothing else changed.
std::string LowerAscii(const std::string& text);
// Whether the lower-cased line starts with key (a lower-case ASCII key).
bool HasKey(const std::string& lowered, const char* key);

// One section: the lines strictly between a "{" line and the next "}" line. An empty section
// (a "}" right after the "{") has no key line.
struct SettingsSection {
  size_t first = 0;  // the key line
  size_t end = 0;    // the "}" line
  bool HasKeyLine() const { return first < end; }
};

// The sections in file order: a "}" that closes no section is skipped, a "{" without a "}"
// after it ends the walk.
std::vector<SettingsSection> FindSections(const std::vector<std::string>& lines);

// Numbers as a classic-locale input stream reads them: leading white space skipped, the longest
// prefix that forms a number taken. Nothing but white space: the value is left as it is. No
// number at all: 0. A number out of the type's range: left as it is, so that an absurd value
// falls back to the caller's default instead of becoming the type's largest value.
void ReadNumber(const std::string& text, float& value);
void ReadNumber(const std::string& text, uint32_t& value);
void ReadNumber(const std::string& text, int32_t& value);

}  // namespace drk_post
