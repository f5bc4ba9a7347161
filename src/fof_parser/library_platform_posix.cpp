/*
 * Answers the import's system requests through POSIX calls: opening shared libraries and finding
 * their functions, testing paths, and controlling how memory pages are backed. Loads and lookups
 * clear dlerror first, so a reason found afterwards belongs to their own call. The page functions
 * round a byte range to whole pages, inward or outward depending on what the call does to
 * neighbouring bytes.
 */
#include "fof_parser/library_platform.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include <system_error>

namespace pacewise::fof::platform {

const char* const kSharedLibrarySuffix = ".so";

const std::vector<std::string>& companion_library_names() {
  static const std::vector<std::string> none;
  return none;
}

namespace {

LoadAttempt open_with_dlopen(const char* name) {
  dlerror();  // clear a reason left by an earlier call
  LoadAttempt attempt;
  // RTLD_LOCAL keeps the library's symbols to itself; RTLD_NOW reports missing symbols here
  // rather than as a crash in the middle of an import.
  attempt.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  // dlerror hands its message out once and then forgets it; only whether there was one is kept.
  if (!attempt.handle) attempt.system_reported_error = dlerror() != nullptr;
  return attempt;
}

}  // namespace

// A refused path gives a null handle with no reported reason. With a NUL inside, c_str() would end
// early and name another file.
LoadAttempt load_library_file(const std::filesystem::path& path) {
  // dlopen searches (LD_LIBRARY_PATH, whose empty entries mean the current folder) only for a
  // name without '/'; an absolute path is opened as it is.
  if (!path.is_absolute() || path.native().find('\0') != std::string::npos) return {};
  return open_with_dlopen(path.c_str());
}

// A symbol whose address is null leaves no reason behind, which tells it from one not found.
LoadAttempt find_export(void* handle, const char* name) {
  dlerror();
  LoadAttempt attempt;
  attempt.handle = dlsym(handle, name);
  if (!attempt.handle) attempt.system_reported_error = dlerror() != nullptr;
  return attempt;
}

void release_library(void* handle) {
  if (handle) dlclose(handle);
}

// Any failure of stat counts as absent, an unreadable parent folder included.
bool path_exists(std::string_view path_text) {
  if (path_text.find('\0') != std::string_view::npos) return false;
  struct stat info;
  return ::stat(std::string(path_text).c_str(), &info) == 0;
}

bool path_exists(const std::filesystem::path& path) {
  return path_exists(std::string_view(path.native()));
}

void release_pages(void* start, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounded inward, because MADV_DONTNEED discards whole pages and neighbours may share the outer
  // ones. With 4096-byte pages, start 5000 and size 10000 give back only 8192 to 12288.
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void advise_large_pages(void* start, std::size_t size) {
#ifdef MADV_HUGEPAGE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // madvise wants a page-aligned start. The result is ignored, as the advice changes no contents.
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

bool populate_pages(void* start, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounded outward to cover partly used pages too, which is harmless as populating keeps their
  // contents: start 5000 and size 10000 cover 4096 to 16384.
  const auto first = reinterpret_cast<std::uintptr_t>(start) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size + page - 1) / page * page;
  return end <= first || ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
  (void)start;
  (void)size;
  // Makes back_fresh_pages touch the pages itself.
  return false;
#endif
}

void* map_large_page_block(std::size_t size) {
  // Mapped one large page longer, then trimmed at both ends to the boundary.
  void* mapped =
      ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto first = reinterpret_cast<std::uintptr_t>(mapped);
  // With 2 MiB large pages, a mapping at 5 MiB starts at 6 MiB and loses 1 MiB at each end. One
  // already on the boundary loses the whole spare 2 MiB at its tail.
  const auto start = (first + kLargePage - 1) / kLargePage * kLargePage;
  if (start > first) ::munmap(mapped, start - first);
  if (const std::size_t tail = kLargePage - (start - first))
    ::munmap(reinterpret_cast<void*>(start + size), tail);
  advise_large_pages(reinterpret_cast<void*>(start), size);
  return reinterpret_cast<void*>(start);
}

// Takes the size given when mapping; the trimmed ends are already gone.
void unmap_large_page_block(void* start, std::size_t size) {
  if (start) ::munmap(start, size);
}

}  // namespace pacewise::fof::platform
