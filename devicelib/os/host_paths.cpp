/*
 * Answers where the executable lies and where temporary files go. Both module-name calls fetch the
 * path as bytes from ExecutablePath and end in CopyOut, the wide one after converting from UTF-8,
 * so truncation and termination follow one rule.
 */
#include "os/host_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "os/code_pages.h"

namespace os {
namespace {

#ifdef DEVICELIB_TEST_SEAMS
std::mutex g_overrideLock;
std::string g_override;
#endif

std::string ExecutablePath() {
#ifdef DEVICELIB_TEST_SEAMS
  {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    if (!g_override.empty()) return g_override;
  }
#endif
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink neither terminates the text nor reports a cut, so a completely filled buffer counts
    // as cut: 256 bytes returned into 256 retries with 512.
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

template <typename Unit>
uint32_t CopyOut(const std::basic_string<Unit>& text, Unit* buffer, uint32_t capacity) {
  if (text.empty() || capacity == 0) return 0;
  // The terminator needs a unit of its own: with capacity 5, "abcd" fits and answers 4, while
  // "abcde" is stored as "abcd" and answers 5.
  if (text.size() >= capacity) {
    text.copy(buffer, capacity - 1);
    buffer[capacity - 1] = 0;
    return capacity;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<uint32_t>(text.size());
}

}  // namespace

uint32_t GetModuleFileNameA(char* buffer, uint32_t capacity) {
  return CopyOut(ExecutablePath(), buffer, capacity);
}

uint32_t GetModuleFileNameW(char16_t* buffer, uint32_t capacity) {
  const std::string utf8 = ExecutablePath();
  if (utf8.empty()) return 0;
  const int n = MultiByteToWideChar(kCodePageUtf8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return 0;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(kCodePageUtf8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return CopyOut(wide, buffer, capacity);
}

#ifdef DEVICELIB_TEST_SEAMS
void SetHostExecutablePathForTesting(const std::string& utf8Path) {
  std::lock_guard<std::mutex> lock(g_overrideLock);
  g_override = utf8Path;
}
#endif

std::string TempFolderPath() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so back() below has a character to look at.
  std::string folder = tmp && *tmp ? tmp : "/tmp/";
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace os
