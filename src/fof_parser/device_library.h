#pragma once
// The desktop program's side of the device-file library: where it is looked for, loading and
// releasing it, and calling the 19 C functions the import uses. Every function is looked up
// anew at each call and every text the library hands out is copied at once.
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "fof_parser/imported_session.h"

namespace pacewise::fof {

// Library file names, tried in this order.
std::vector<std::string> device_library_file_names();

// The answer when no library file can be found or loaded.
std::string device_library_not_found_text();
std::string device_library_not_found_text(const std::vector<std::string>& companions);

// One loaded device library. The library keeps its open files and its last error in
// unguarded process-wide state, so a DeviceLibrary holds the process-wide import lock from
// before the load until after the release: only one import at a time can be inside it, and
// every call into it is made on the importing thread, one at a time.
class DeviceLibrary {
 public:
  DeviceLibrary(void* handle, std::string origin, std::unique_lock<std::mutex> lock);
  DeviceLibrary(DeviceLibrary&& other) noexcept;
  DeviceLibrary& operator=(DeviceLibrary&&) = delete;
  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;
  ~DeviceLibrary();

  // The candidate path that was loaded.
  const std::string& origin() const { return origin_; }
  void* handle() const { return handle_; }

 private:
  void* handle_;
  std::string origin_;
  std::unique_lock<std::mutex> lock_;
};

// File names are the outer loop, folders the inner one; the first candidate that exists
// decides. Only absolute folders are searched, and the system loader never searches: a library
// is never loaded by bare name.
Result<DeviceLibrary> load_device_library(const std::vector<std::filesystem::path>& search_folders);
// The same with the companion libraries named, as on a platform whose loader needs them beside
// the library.
Result<DeviceLibrary> load_device_library(const std::vector<std::filesystem::path>& search_folders,
                                          const std::vector<std::string>& companions);

// The three channel sets of an open file.
enum class ChannelSet { logger, gps, gps_raw };

// Bounds that no logger file reaches (a day at 1 kHz is 86.4 million samples): larger counts
// from the library are refused, so a broken library cannot hold the import for minutes or
// make it allocate gigabytes.
inline constexpr int kMaxChannelsPerSet = 65536;
inline constexpr int kMaxSamplesPerChannel = 100'000'000;

// The name of the set's count export ("get_channels_count", ...).
const char* channel_count_export(ChannelSet set);

struct SamplesPair {
  SampleColumn times;   // seconds
  SampleColumn values;  // same length as times
};

Result<int> device_open_file(DeviceLibrary& library, std::string_view path);
// Closes the file; a missing export and the function's result are ignored.
void device_close_file(DeviceLibrary& library, int file);
Result<int> device_laps_count(DeviceLibrary& library, int file);
Result<int> device_channels_count(DeviceLibrary& library, ChannelSet set, int file);
// An error for a missing export or a NULL name.
Result<std::string> device_channel_name(DeviceLibrary& library, ChannelSet set, int file, int channel);
// Empty for a NULL unit text; an error only for a missing export.
Result<std::string> device_channel_units(DeviceLibrary& library, ChannelSet set, int file, int channel);
// A count of 0 or less gives an empty pair without calling the samples function; a copy that
// writes fewer values than asked keeps only the ones written.
Result<SamplesPair> device_channel_samples(DeviceLibrary& library, ChannelSet set, int file, int channel);
// The same for several channels of one set, one answer per channel in the order asked: the
// counts, then every column's pages backed on all cores at once, then the copies.
std::vector<Result<SamplesPair>> device_channels_samples(DeviceLibrary& library, ChannelSet set, int file,
                                                         const std::vector<int>& channels);

inline Result<int> device_gps_raw_channels_count(DeviceLibrary& library, int file) {
  return device_channels_count(library, ChannelSet::gps_raw, file);
}

}  // namespace pacewise::fof
