#pragma once
// Path texts: '/' and '\' both separate on input; paths built here join with the separator asked
// for ('/' in the library). Indexes are 64-bit with the all-ones value meaning none.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t kNoIndex = ~uint64_t(0);

// The index of the last '/' or '\', or kNoIndex.
uint64_t FindLastPathSeparator(const std::u16string& path);
// The folder before the last separator (and separators right before it); with keepSeparator
// one separator stays unless that would give the whole path. "C:/a/b" -> "C:/a" or "C:/a/".
std::u16string GetFolderPart(const std::u16string& path, bool keepSeparator);
// The text after the last separator; the whole path without one.
std::u16string GetFileNamePart(const std::u16string& path);
std::u16string GetTextAfterIndex(const std::u16string& text, uint64_t index);
// The text after the last '.' of the name, without the dot; empty when there is none.
std::u16string GetFileExtension(const std::u16string& path);
// Components deepest first, the path's first component last; the list is cleared first.
void SplitPathComponents(const std::u16string& path, std::vector<std::u16string>& list, bool includeName);
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name, char16_t separator);
// folder keeps its separator, name has no extension, extension has no dot; null outputs are
// skipped. "C:/d/log.tar.gz" -> "C:/d/", "log.tar", "gz".
void SplitPath(const std::u16string& path, std::u16string* folder, std::u16string* name,
               std::u16string* extension);
// Length of an open file (a C run-time descriptor); the position is left where it was. -1 on
// failure.
int64_t GetOpenFileLength(int fd);
