#pragma once
// Where the host program lies and where temporary files go.
#include <cstdint>
#include <string>

namespace os {

// The running executable's full path (the folder of /proc/self/exe), written into buffer as the
// system's module-file-name call does: answers the units written without a terminator, or
// capacity when the buffer was too small (then the text is cut and terminated), 0 on failure.
uint32_t GetModuleFileNameA(char* buffer, uint32_t capacity);
uint32_t GetModuleFileNameW(char16_t* buffer, uint32_t capacity);

// Test seam, in test builds only (DEVICELIB_TEST_SEAMS): makes the two calls above answer
// utf8Path instead (empty restores the real path).
// The library's folder tree is rooted beside the host executable, so a test points it into a
// temporary folder this way before the tree is first used.
void SetHostExecutablePathForTesting(const std::string& utf8Path);

// $TMPDIR, else "/tmp/"; always ends with '/'.
std::string TempFolderPath();

}  // namespace os
