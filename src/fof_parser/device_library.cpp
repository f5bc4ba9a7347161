/*
 * Finds and loads the device library, then wraps its C exports in functions that return a value or
 * an error text. load_device_library takes the import lock and hands it, with the library handle,
 * to the DeviceLibrary it returns, which keeps both until it is destroyed. The device_ functions
 * take that object, look up an export by name and call it. The positive index from
 * device_open_file is what the later calls expect as their file, until device_close_file ends its
 * use. Samples are read in two passes, first sizing the columns and then filling them.
 */
#include "fof_parser/device_library.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "common/utf8_text.h"
#include "fof_parser/debug_text.h"
#include "fof_parser/diagnostics.h"
#include "fof_parser/fresh_pages.h"
#include "fof_parser/library_platform.h"
#include "kelvane_device_library.h"

#ifndef PACEWISE_DEVICE_SDK_URL
#error "PACEWISE_DEVICE_SDK_URL must name the device maker's SDK download page"
#endif

namespace pacewise::fof {

namespace {

// The mutex is not recursive: a thread that still holds a DeviceLibrary must destroy it before
// loading another, or it would wait on itself.
std::mutex& import_lock() {
  static std::mutex mutex;
  return mutex;
}

std::string with_suffix(const char* stem) {
  return std::string(stem) + platform::kSharedLibrarySuffix;
}

// Export names and error wording of one channel set.
struct ChannelSetExports {
  const char* count;
  const char* name;
  const char* units;
  const char* samples_count;
  const char* samples;
};

const ChannelSetExports& exports_of(ChannelSet set) {
  // The tables are static, so the returned reference and the names in it stay valid for the whole
  // run.
  static const ChannelSetExports logger{"get_channels_count", "get_channel_name", "get_channel_units",
                                        "get_channel_samples_count", "get_channel_samples"};
  static const ChannelSetExports gps{"get_GPS_channels_count", "get_GPS_channel_name",
                                     "get_GPS_channel_units", "get_GPS_channel_samples_count",
                                     "get_GPS_channel_samples"};
  static const ChannelSetExports gps_raw{"get_GPS_raw_channels_count", "get_GPS_raw_channel_name",
                                         "get_GPS_raw_channel_units", "get_GPS_raw_channel_samples_count",
                                         "get_GPS_raw_channel_samples"};
  switch (set) {
    case ChannelSet::gps:
      return gps;
    case ChannelSet::gps_raw:
      return gps_raw;
    case ChannelSet::logger:
      break;
  }
  return logger;
}

std::string lookup_reason(bool system_reported_error) {
  return system_reported_error ? "GetProcAddress failed"
                               : "GetProcAddress failed, but system did not report the error";
}

// Looks `name` up now; the address is used for this one call and then forgotten.
template <typename Fn>
Result<Fn> bind(DeviceLibrary& library, const char* name) {
  platform::LoadAttempt found = platform::find_export(library.handle(), name);
  if (!found.handle)
    return ErrorText{std::string(name) + " not found: " + lookup_reason(found.system_reported_error)};
  // The cast checks nothing, so Fn must be the exact signature of the export called `name`; a
  // wrong type would compile and fail only at the call.
  return reinterpret_cast<Fn>(found.handle);
}

// Library texts are read as UTF-8 and copied before the next call can reuse their buffer.
std::string copy_library_text(const char* text) {
  return utf8_lossy(text);
}

std::string load_reason(bool system_reported_error) {
  return system_reported_error ? "LoadLibraryExW failed"
                               : "LoadLibraryExW failed, but system did not report the error";
}

std::string join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> device_library_file_names() {
  return {with_suffix("Kelvane-2022-64-ReleaseU"), with_suffix("Kelvane-2024-64-ReleaseU"),
          with_suffix("Kelvane-64-ReleaseU")};
}

std::string device_library_not_found_text() {
  return device_library_not_found_text(platform::companion_library_names());
}

std::string device_library_not_found_text(const std::vector<std::string>& companions) {
  // Names just the first of the accepted library files, then one bullet for each companion; with
  // no companions the list is that single file.
  std::string text =
      "Kelvane DLL not found.\n"
      "\n"
      "Place these files next to the application (or in a 'dlls' subfolder):\n"
      "  \u2022 " +
      with_suffix("Kelvane-2022-64-ReleaseU") + "  (from DLL-2022 folder)\n";
  for (const auto& companion : companions) text += "  \u2022 " + companion + "\n";
  // The macro has to expand to a string literal, since it is joined to the text before it at
  // compile time.
  text += "\nDownload the VANTOR SDK from: " PACEWISE_DEVICE_SDK_URL;
  return text;
}

// The lock must arrive already held; the constructor does not lock it.
DeviceLibrary::DeviceLibrary(void* handle, std::string origin, std::unique_lock<std::mutex> lock)
    : handle_(handle), origin_(std::move(origin)), lock_(std::move(lock)) {}

// The source is left with a null handle and a lock that owns nothing, so its destructor neither
// unloads the library now in use here nor lets another import in.
DeviceLibrary::DeviceLibrary(DeviceLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      origin_(std::move(other.origin_)),
      lock_(std::move(other.lock_)) {}

// A destructor's body runs before its members are destroyed, so lock_ is still held during the
// release. Moving the release into a member declared before lock_ would reverse that order.
DeviceLibrary::~DeviceLibrary() {
  // Released before the lock, so the next import loads a fresh copy with fresh state.
  platform::release_library(handle_);
}

Result<DeviceLibrary> load_device_library(const std::vector<std::filesystem::path>& search_folders) {
  return load_device_library(search_folders, platform::companion_library_names());
}

Result<DeviceLibrary> load_device_library(const std::vector<std::filesystem::path>& search_folders,
                                          const std::vector<std::string>& companions) {
  // Held from before the search. Each error return below unlocks it on the way out, while success
  // moves it into the DeviceLibrary.
  std::unique_lock lock(import_lock());
  const auto file_names = device_library_file_names();

  // With folders A and B the order is first name in A, first name in B, second name in A, and so
  // on, so a preferred name in a later folder beats a lesser one in an earlier folder.
  for (const auto& file_name : file_names) {
    for (const auto& folder : search_folders) {
      // Only the program's own folders, named absolutely: a relative one would be the
      // current folder's.
      if (!folder.is_absolute()) continue;
      const std::filesystem::path candidate = folder / file_name;
      if (!platform::path_exists(candidate)) continue;

      // Missing companions only cause a warning, and the load is still tried. The list is kept
      // because it chooses the advice given if that load fails.
      std::vector<std::string> missing;
      for (const auto& companion : companions)
        if (!platform::path_exists(folder / companion)) missing.push_back(companion);
      if (!missing.empty())
        diagnostic_line("[fof_parser] WARNING: companion DLLs missing from '" + folder.string() +
                        "': " + debug_list(missing));

      platform::LoadAttempt loaded = platform::load_library_file(candidate);
      if (loaded.handle) return DeviceLibrary(loaded.handle, candidate.string(), std::move(lock));

      std::string text = "Failed to load " + file_name + " from '" + candidate.string() +
                         "': " + load_reason(loaded.system_reported_error);
      if (!missing.empty())
        text += "\n\nThe following companion DLLs are MISSING from '" + folder.string() + "':\n  " +
                join(missing, ", ") + "\n\nCopy them from the VANTOR SDK's '64' folder.";
      else
        text +=
            "\n\nAll companion DLLs appear present. Check that the Visual C++ Redistributable "
            "(x64) is installed.";
      // A file that exists but does not load ends the search; later names and folders are not
      // tried, so the user hears about this file and not a general "not found".
      return ErrorText{std::move(text)};
    }
  }

  return ErrorText{device_library_not_found_text(companions)};
}

Result<int> device_open_file(DeviceLibrary& library, std::string_view path) {
  // The library takes a C string, so an embedded NUL would make it open a different, shorter path.
  if (path.find('\0') != std::string_view::npos) return ErrorText{"File path contains null bytes"};
  platform::LoadAttempt open_file = platform::find_export(library.handle(), "open_file");
  if (!open_file.handle)
    return ErrorText{"open_file not found in DLL: " + lookup_reason(open_file.system_reported_error)};
  // A string_view need not end in NUL, so the call gets an owned copy that does.
  const std::string path_text(path);
  const int index = reinterpret_cast<kelvane_open_file_fn>(open_file.handle)(path_text.c_str());
  // Only positive values are file indexes; 0 and negative values are failure codes and go into the
  // error text.
  if (index > 0) return index;

  // Asked for straight after the failed open, before another call can replace the library's last
  // error. If the export is missing or answers NULL, the reason stays empty and the message still
  // carries the path and code.
  std::string reason;
  if (auto last_error = bind<kelvane_last_open_error_fn>(library, "get_last_open_error")) {
    if (const char* text = (*last_error)()) reason = copy_library_text(text);
  }
  return ErrorText{"Kelvane failed to open file '" + path_text + "' (code " + std::to_string(index) + "). " +
                   reason};
}

void device_close_file(DeviceLibrary& library, int file) {
  if (auto close_file = bind<kelvane_file_fn>(library, "close_file_i")) (*close_file)(file);
}

Result<int> device_laps_count(DeviceLibrary& library, int file) {
  auto laps = bind<kelvane_file_fn>(library, "get_laps_count");
  if (!laps) return std::move(laps).take_error();
  return (*laps)(file);
}

const char* channel_count_export(ChannelSet set) {
  return exports_of(set).count;
}

Result<int> device_channels_count(DeviceLibrary& library, ChannelSet set, int file) {
  auto count = bind<kelvane_file_fn>(library, exports_of(set).count);
  if (!count) return std::move(count).take_error();
  // The library's number goes back as it came; kMaxChannelsPerSet is not applied in this call.
  return (*count)(file);
}

Result<std::string> device_channel_name(DeviceLibrary& library, ChannelSet set, int file, int channel) {
  const char* export_name = exports_of(set).name;
  auto name = bind<kelvane_channel_text_fn>(library, export_name);
  if (!name) return std::move(name).take_error();
  const char* text = (*name)(file, channel);
  // A NULL name is an error that tells which export and channel gave it, unlike a NULL unit below,
  // which becomes an empty text.
  if (!text)
    return ErrorText{std::string(export_name) + " returned NULL for channel " + std::to_string(channel)};
  return copy_library_text(text);
}

Result<std::string> device_channel_units(DeviceLibrary& library, ChannelSet set, int file, int channel) {
  auto units = bind<kelvane_channel_text_fn>(library, exports_of(set).units);
  if (!units) return std::move(units).take_error();
  const char* text = (*units)(file, channel);
  return text ? copy_library_text(text) : std::string();
}

Result<SamplesPair> device_channel_samples(DeviceLibrary& library, ChannelSet set, int file, int channel) {
  // One channel asked for gives exactly one answer, so front() always has an element to move out.
  return std::move(device_channels_samples(library, set, file, {channel}).front());
}

std::vector<Result<SamplesPair>> device_channels_samples(DeviceLibrary& library, ChannelSet set, int file,
                                                         const std::vector<int>& channels) {
  const ChannelSetExports& names = exports_of(set);
  // Every answer starts as a successful empty pair, so a channel with no samples needs no further
  // work and keeps its place in the order asked.
  std::vector<Result<SamplesPair>> pairs(channels.size(), SamplesPair{});
  auto samples_count = bind<kelvane_samples_count_fn>(library, names.samples_count);
  if (!samples_count) {
    // Without the count export no channel can be read, so all of them get the same error.
    for (auto& pair : pairs) pair = ErrorText{samples_count.error()};
    return pairs;
  }
  // The counts first, then the columns left unset and their pages backed on every core: the
  // library then only writes them. Every call into it stays on this thread, one at a time.
  std::optional<Result<kelvane_samples_fn>> samples;
  // A count left at 0 tells the second pass to skip the channel, whether it was empty or already
  // has an error.
  std::vector<int> counts(channels.size(), 0);
  std::vector<FreshBytes> columns;
  for (std::size_t k = 0; k < channels.size(); ++k) {
    const int count = (*samples_count)(file, channels[k]);
    if (count <= 0) continue;
    // Checked before the columns are made, so an absurd count costs no memory. The other channels
    // are still read.
    if (count > kMaxSamplesPerChannel) {
      pairs[k] = ErrorText{std::string(names.samples_count) + " answered " + std::to_string(count) +
                           " for channel " + std::to_string(channels[k]) +
                           ", more than a logger file holds (" + std::to_string(kMaxSamplesPerChannel) + ")"};
      continue;
    }
    // Looked up once, at the first channel that has samples. If all the channels are empty, a
    // missing samples export is never noticed and causes no error.
    if (!samples) samples = bind<kelvane_samples_fn>(library, names.samples);
    if (!*samples) {
      pairs[k] = ErrorText{samples->error()};
      continue;
    }
    // Set only after the checks above have passed, so a non-zero count guarantees that the pair
    // holds columns and that the samples function was found.
    counts[k] = count;
    pairs[k] = SamplesPair{SampleColumn(static_cast<std::size_t>(count)),
                           SampleColumn(static_cast<std::size_t>(count))};
    // These pointers stay valid because pairs has its full size from the start and the columns are
    // not resized before the pages are backed. A count of 1000 adds two ranges of 8000 bytes.
    columns.push_back({pairs[k]->times.data(), pairs[k]->times.size() * sizeof(double)});
    columns.push_back({pairs[k]->values.data(), pairs[k]->values.size() * sizeof(double)});
  }
  back_fresh_pages(columns);
  for (std::size_t k = 0; k < channels.size(); ++k) {
    if (counts[k] == 0) continue;
    SamplesPair& pair = *pairs[k];
    const int written = (**samples)(file, channels[k], pair.times.data(), pair.values.data(), counts[k]);
    if (written < 0) {
      // Replaces the pair, dropping its half-filled columns; the loop goes on with the next
      // channel.
      pairs[k] = ErrorText{std::string(names.samples) + " failed for channel " + std::to_string(channels[k])};
      continue;
    }
    // Entries the library did not write would be zero times in the middle of an ascending series.
    if (written < counts[k]) {
      // Both columns are cut to the same length, so time k still belongs to value k: with 500
      // announced and 480 written, the last 20 of each go. Writing 0 leaves an empty pair, not an
      // error.
      pair.times.resize(static_cast<std::size_t>(written));
      pair.values.resize(static_cast<std::size_t>(written));
    }
  }
  return pairs;
}

}  // namespace pacewise::fof
