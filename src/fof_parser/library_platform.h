#pragma once
// The few operating-system services the import needs: run-time loading of a shared library,
// lookup of its functions, file metadata and the running program's own path. Windows has its
// own loader calls behind the same functions; this build uses the POSIX ones.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pacewise::fof::platform {

// Suffix of shared-library file names on this platform (".so" here, ".dll" on Windows).
extern const char* const kSharedLibrarySuffix;

// Libraries the device library needs beside it that the system loader would not find on its
// own. Empty where the loader resolves the library's dependencies itself (Linux).
const std::vector<std::string>& companion_library_names();

// Outcome of a load or lookup: a handle or address, or whether the system named a reason.
struct LoadAttempt {
  void* handle = nullptr;
  bool system_reported_error = false;
};

// Loads the library at an absolute `path`: no search takes place. A relative path is refused,
// so nothing is ever loaded from the current folder or the loader's search path.
LoadAttempt load_library_file(const std::filesystem::path& path);
// Looks an exported function up by name.
LoadAttempt find_export(void* handle, const char* name);
void release_library(void* handle);

// Metadata query following links; false also for paths that cannot name a file (a NUL inside).
bool path_exists(const std::filesystem::path& path);
bool path_exists(std::string_view path_text);

// Asks for large pages over [start, start + size): a fresh output of many megabytes then takes
// one fault per 2 MiB instead of one per 4 KiB. A hint; where the system has none, nothing.
void advise_large_pages(void* start, std::size_t size);

// Has the system back every page of [start, start + size) at once, as writes would, without
// writing: one call instead of a fault per page. False where the system cannot, and the pages
// are then left to be faulted by their first writes.
bool populate_pages(void* start, std::size_t size);

// Gives the pages wholly inside [start, start + size) back to the system: memory that was
// touched but holds nothing any longer. Reading them again gives zeros.
void release_pages(void* start, std::size_t size);

// Fresh memory of `size` bytes (a multiple of kLargePage) starting on a large-page boundary,
// large pages asked for over all of it; null when the system has none to give. Its pages are
// had from the system only as they are first touched.
constexpr std::size_t kLargePage = std::size_t{2} << 20;
void* map_large_page_block(std::size_t size);
void unmap_large_page_block(void* start, std::size_t size);

}  // namespace pacewise::fof::platform
