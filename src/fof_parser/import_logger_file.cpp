/*
 * Turns the path of a logger file into an ImportedSession, or into the error text that ended the
 * import. The path is checked first; then, inside one block, the device library is loaded, the
 * file opened and three channel sets read, and both are let go before the computing starts. The
 * passes share a map from key to source name, which decides what later passes skip, and a list of
 * the channels taken. One channel of that list gives the time base for the points.
 */
#include "fof_parser/import_logger_file.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "common/utf8_text.h"
#include "fof_parser/debug_text.h"
#include "fof_parser/device_library.h"
#include "fof_parser/diagnostics.h"
#include "fof_parser/library_platform.h"
#include "fof_parser/resampling.h"
#include "fof_parser/unicode_text.h"
#include "parsers/registry/file_kinds.h"
#include "platform/executable_folder.h"

namespace pacewise::fof {

const char* const kCameraFileText =
    "FOF files are Vidrel video containers and cannot be parsed directly.\n"
    "\n"
    "To get telemetry data from a Vidrel:\n"
    "1. Open Gantrix 3 and import the session from the SD card\n"
    "2. Open the session in the GNX3 analysis view\n"
    "3. Go to File \u2192 Export and choose DRK format\n"
    "4. Upload the exported .drk file here";

namespace {

// The raw bytes of the final component: separators repeated or trailing and "." components
// do not count; nothing for "..", a root or an empty path.
std::optional<std::string_view> final_component(std::string_view path) {
  // Remembers the last part that counts while walking the path: "/a/run.xrk/./" has the parts "",
  // "a", "run.xrk", "." and "", and yields "run.xrk".
  std::optional<std::string_view> last;
  std::size_t start = 0;
  // A start equal to the size is still a valid, empty part, as after a trailing slash. The last
  // part sets end to the size, so start then passes it and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") last = part;
    start = end + 1;
  }
  // Only a final ".." is refused: "a/.." has no name, while "../run.xrk" has "run.xrk".
  if (!last || *last == "..") return std::nullopt;
  return last;
}

// NaN gets one fixed spelling, since printf's own may differ in case or sign. A value too long for
// the buffer is cut short by snprintf.
std::string format_one_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Closes the open file on every way out of the passes, so the library orphans no parser or
// work file when a samples copy fails.
class OpenFile {
 public:
  // Takes an index the library has already opened. The library is held by reference and must
  // outlive this object.
  OpenFile(DeviceLibrary& library, int index) : library_(library), index_(index) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { close(); }
  int index() const { return index_; }
  // May be called more than once: the flag makes the destructor's call do nothing after an
  // explicit close.
  void close() {
    if (open_) device_close_file(library_, index_);
    open_ = false;
  }

 private:
  DeviceLibrary& library_;
  int index_;
  bool open_ = true;
};

// What differs between the passes; read_channel_set is otherwise the same for each.
struct PassStyle {
  ChannelSet set;
  const char* count_line;  // "[fof_parser] ... channels: "
  const char* prefix;      // per-channel line prefix
  bool later_keys_yield;   // a key another channel took is skipped without reading samples
};

// Keys do not yield in this pass: two GPS channels with one key both go into the mapped list, and
// the map keeps the name of the later one.
constexpr PassStyle kGpsPass{ChannelSet::gps, "[fof_parser] GPS channels: ", "  [GPS] ", false};
constexpr PassStyle kLoggerPass{ChannelSet::logger, "[fof_parser] Logger channels: ", "  [CH]  ", true};
constexpr PassStyle kRawPass{ChannelSet::gps_raw, "[fof_parser] GPS raw channels: ", "  [RAW] ", true};

using ChannelsMap = std::unordered_map<std::string, std::string>;

// Returns nothing on success, or the error that must end the import. A failed count, name or units
// query is tolerated, but failed samples of a channel still wanted are not. On an error, channels
// already added stay in both outputs.
std::optional<ErrorText> read_channel_set(DeviceLibrary& library, int file, const PassStyle& pass,
                                          ChannelsMap& channels_map, std::vector<MappedChannel>& mapped) {
  auto count_result = device_channels_count(library, pass.set, file);
  // A failed count reads as zero, so the set is passed over and the other passes still run.
  const int count = count_result ? *count_result : 0;
  diagnostic_line(pass.count_line + std::to_string(count));
  // The import holds the process-wide lock while it loops: a count no logger file reaches is
  // refused rather than walked.
  if (count > kMaxChannelsPerSet)
    return ErrorText{std::string(channel_count_export(pass.set)) + " answered " + std::to_string(count) +
                     " channels, more than a logger file holds (" + std::to_string(kMaxChannelsPerSet) + ")"};

  // Names first, one channel at a time; then the samples of every channel that may be kept, all
  // at once.
  struct Candidate {
    // The library's number for the channel, which differs from the position in candidates once one
    // is skipped: keeping channels 0 and 2 puts channel 2 at position 1.
    int channel;
    std::string name;
    std::string units;
    ChannelKey key;
  };
  std::vector<Candidate> candidates;
  for (int i = 0; i < count; ++i) {
    auto name = device_channel_name(library, pass.set, file, i);
    if (!name) continue;
    auto units_result = device_channel_units(library, pass.set, file, i);
    std::string units = units_result ? std::move(*units_result) : std::string();
    const auto key = canonical_channel_key(*name);
    if (!key) continue;
    // The map does not change during this loop, so this catches only keys taken by earlier passes.
    // Two channels of this set with the same key both become candidates.
    if (pass.later_keys_yield && channels_map.count(std::string(key_name(*key)))) continue;
    candidates.push_back({i, std::move(*name), std::move(units), *key});
  }
  std::vector<int> indices;
  for (const Candidate& candidate : candidates) indices.push_back(candidate.channel);
  auto samples = device_channels_samples(library, pass.set, file, indices);

  // Candidates stand in channel order, so where keys yield, the lowest-numbered channel with
  // samples wins. If channels 3 and 5 share a key, 5 is dropped when 3 has samples and takes the
  // key when 3 has none.
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    Candidate& candidate = candidates[k];
    const std::string key_text(key_name(candidate.key));
    // A key an earlier channel of this set took: read along with the others, and dropped as if
    // never read, failure and all.
    if (pass.later_keys_yield && channels_map.count(key_text)) continue;
    if (!samples[k]) return std::move(samples[k]).take_error();
    // Skipped before the key is entered in the map, so a channel without samples leaves its key
    // free for a later channel or pass.
    if (samples[k]->times.empty()) continue;

    // The line and the map entry must come before the push_back below, which moves the name, units
    // and columns out.
    diagnostic_line(pass.prefix + candidate.name + " \u2192 " + key_text + " (" +
                    std::to_string(samples[k]->times.size()) + " samples, unit: " + candidate.units + ")");
    channels_map[key_text] = candidate.name;
    mapped.push_back(MappedChannel{std::move(candidate.name), std::move(candidate.units),
                                   std::move(samples[k]->times), std::move(samples[k]->values),
                                   candidate.key});
  }
  return std::nullopt;
}

// Expects the extension lower-cased and without its dot. Anything but "xrz" and "drk" gets the XRK
// description.
SessionDeviceInfo device_info_for(const std::string& extension, const std::string& file_name) {
  if (extension == "xrz") return {"VANTOR Device", "XRZ (parsed via Kelvane)", file_name};
  if (extension == "drk") return {"VANTOR Data Logger", "DRK (binary, parsed via Kelvane)", file_name};
  return {"VANTOR Data Logger", "XRK (binary, parsed via Kelvane)", file_name};
}

}  // namespace

std::string path_file_name(std::string_view path) {
  auto component = final_component(path);
  return component ? utf8_lossy(*component) : std::string();
}

// "run.2.XRK" gives "xrk"; "run", "run." and ".xrk" give an empty text.
std::string path_extension(std::string_view path) {
  auto component = final_component(path);
  if (!component) return {};
  const std::size_t dot = component->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return unicode_lower(utf8_lossy(component->substr(dot + 1)));
}

// The program's folder is added without a check that it exists, and repeats are kept: when both
// arguments lead to /app and /app/dlls exists, the list is /app/dlls, /app, /app, /app/dlls.
std::vector<std::filesystem::path> device_library_search_folders(
    const std::optional<std::filesystem::path>& resource_dir,
    const std::optional<std::filesystem::path>& executable) {
  std::vector<std::filesystem::path> folders;
  if (resource_dir) {
    if (auto dlls = *resource_dir / "dlls"; platform::path_exists(dlls)) folders.push_back(dlls);
    if (platform::path_exists(*resource_dir)) folders.push_back(*resource_dir);
  }
  if (executable && executable->has_parent_path()) {
    const auto folder = executable->parent_path();
    folders.push_back(folder);
    if (auto dlls = folder / "dlls"; platform::path_exists(dlls)) folders.push_back(dlls);
  }
  return folders;
}

// A cancel comes back as an ordinary error with this text.
const char* const kImportCancelledText = "Import cancelled";

Result<ImportedSession> import_logger_file(std::string_view path,
                                           const std::optional<std::filesystem::path>& resource_dir,
                                           const ImportProgress* progress) {
  // True when the import is to end here.
  auto step = [progress](int percent, const char* message) {
    // Without a progress object nothing can cancel. The cancel question comes before the report,
    // so a cancelled step reports nothing; each function may be left unset.
    if (!progress) return false;
    if (progress->cancelled && progress->cancelled()) return true;
    if (progress->report) progress->report(percent, message);
    return false;
  };
  if (!platform::path_exists(path)) return ErrorText{"File not found: " + std::string(path)};

  const std::string extension = path_extension(path);
  // Answered before the table lookup, so a camera file gets its instructions rather than the
  // general refusal.
  if (extension == "fof") return ErrorText{kCameraFileText};
  const FileKind* kind = FindFileKind(extension);
  if (!kind || !kind->imported)
    return ErrorText{"Unsupported file type '." + extension +
                     "'.  Please select an .xrk, .drk, or .xrz file."};
  const std::string file_name = path_file_name(path);

  const auto folders = device_library_search_folders(resource_dir, pacewise::platform::executable_path());
  diagnostic_line("[fof_parser] DLL search paths: " + debug_list(folders));

  // Declared outside the block below, because they must outlive the library that fills them.
  ChannelsMap channels_map;
  std::vector<MappedChannel> mapped;
  int laps = 0;
  {
    if (step(0, "Reading the logger file\u2026")) return ErrorText{kImportCancelledText};
    auto library = load_device_library(folders);
    if (!library) return std::move(library).take_error();
    auto index = device_open_file(*library, path);
    if (!index) return std::move(index).take_error();
    // Declared after the library, so destroyed before it: an early return from the passes closes
    // the file while the library is still loaded.
    OpenFile file(*library, *index);

    int percent = 60;
    // The order is the priority: GPS channels take their keys first, logger channels fill the free
    // ones, raw GPS channels what is then left. The steps report 60, 65 and 70 percent.
    for (const PassStyle* pass : {&kGpsPass, &kLoggerPass, &kRawPass}) {
      if (step(percent, "Reading the channels\u2026")) return ErrorText{kImportCancelledText};
      percent += 5;
      if (auto failure = read_channel_set(*library, file.index(), *pass, channels_map, mapped))
        return std::move(*failure);
    }

    // Needs the file still open. A failure leaves the count at 0, which only the diagnostic line
    // shows.
    if (auto laps_result = device_laps_count(*library, file.index())) laps = *laps_result;
    file.close();
    // The library is released here: nothing below calls into it.
  }

  // Must precede the choice of a reference channel, whose answer is dereferenced unchecked.
  if (mapped.empty()) return ErrorText{"No recognised telemetry channels found in file"};
  diagnostic_line("[fof_parser] Mapped " + std::to_string(mapped.size()) + " channels, " +
                  std::to_string(laps) + " laps");

  const MappedChannel& reference = mapped[*pick_reference_channel(mapped)];
  if (reference.times.empty()) return ErrorText{"No data samples found in file"};
  const double t0 = reference.times.front();
  const std::vector<double> base = relative_timestamps(reference.times, t0);

  // Has to be worked out while mapped still holds the channels. One lateral or longitudinal
  // channel is enough for "sensor".
  bool sensor_g = false;
  for (const auto& channel : mapped)
    sensor_g = sensor_g || channel.key == ChannelKey::lateral_g || channel.key == ChannelKey::longitudinal_g;

  // The last moment a cancel is heeded; from here the import runs to its end.
  if (step(75, "Resampling the channels\u2026")) return ErrorText{kImportCancelledText};
  ImportedSession session;
  session.data = build_sample_points(mapped, base, t0);
  // Swapping with an empty vector frees the columns, where clear() would keep the list's own
  // capacity. The reference channel dangles afterwards, so the code below uses base, which is a
  // separate vector.
  std::vector<MappedChannel>().swap(mapped);  // the points hold everything from here on
  const double duration = session_duration(base);
  const double sample_rate = session_sample_rate(base.size(), duration);
  diagnostic_line("[fof_parser] Done: " + std::to_string(session.data.size()) + " points, " +
                  format_one_decimal(duration) + "s, " + format_one_decimal(sample_rate) + " Hz");

  session.filename = file_name;
  // Rounded only when stored: the rate was computed from the unrounded duration.
  session.sample_rate = round_one_decimal(sample_rate);
  session.duration_seconds = round_one_decimal(duration);
  session.start_time = "00:00:00";
  session.channels = std::move(channels_map);
  session.device_info = device_info_for(extension, file_name);
  session.g_force_source = sensor_g ? "sensor" : "estimated_gps";
  return session;
}

// Owns its path for the whole call, since the import only views it. No progress is passed, so this
// import neither reports nor cancels.
Result<ImportedSession> import_blocking_task(std::string path,
                                             std::optional<std::filesystem::path> resource_dir) {
  return import_logger_file(path, resource_dir);
}

}  // namespace pacewise::fof
