// The GPS channels (resampled at a fixed period) and the raw GPS channels (one sample per fix).
#include "api/guarded_call.h"
#include "api/open_file_registry.h"
#include "foundation/text/encoding.h"
#include "kelvane_device_library.h"

namespace {

// In microseconds: one sample every 0.1 s, ten per second.
constexpr uint64_t kGpsSamplePeriodUs = 100000;

// The texts answered by the GPS name and units functions: valid until the next call of the same
// function, whatever the file.
std::string& GpsNameText() {
  static std::string text;
  return text;
}
std::string& GpsUnitsText() {
  static std::string text;
  return text;
}

// The holder keeps the UTF-8 text alive after the return. Names and units have separate holders,
// so a caller can hold one of each at the same time.
const char* AnswerText(std::string& holder, const std::u16string& text) {
  holder.clear();
  holder = WStrToUtf8(text);
  return holder.c_str();
}

// A raw GPS record with fixes, or the error code.
struct RawLookup {
  // Either the record is set and the error is 0, or the record is null and the error says why.
  const SFileXRK* record = nullptr;
  int error = 0;
};

RawLookup FindRawFixes(int file) {
  const SFileXRK* record = FindOpenFile(file);
  if (!record) return {nullptr, -1};
  // Also the answer while get_GPS_raw_channels_count has not yet been called for this file, since
  // that call fills the fixes.
  if (record->rawFixes.empty()) return {nullptr, -2};
  return {record, 0};
}

}  // namespace

int get_GPS_channels_count(int file) {
  return Guarded(-1, [&] {
    SFileXRK* record = FindOpenFile(file);
    if (!record) return -1;
    if (!record->superParser) return -2;
    // The channels are computed here, and the name, units and sample functions below do not start
    // this step. A caller has to ask for the count first.
    record->ComputeGpsChannels(kGpsSamplePeriodUs);
    return record->GetExportedGpsChannelCount();
  });
}

const char* get_GPS_channel_name(int file, int channel) {
  return Guarded<const char*>(nullptr, [&]() -> const char* {
    const SFileXRK* record = FindOpenFile(file);
    const GpsChannelInfo* info = record ? record->GetExportedGpsChannelInfo(channel) : nullptr;
    return info ? AnswerText(GpsNameText(), info->name) : nullptr;
  });
}

const char* get_GPS_channel_units(int file, int channel) {
  return Guarded<const char*>(nullptr, [&]() -> const char* {
    const SFileXRK* record = FindOpenFile(file);
    const GpsChannelInfo* info = record ? record->GetExportedGpsChannelInfo(channel) : nullptr;
    return info ? AnswerText(GpsUnitsText(), info->units) : nullptr;
  });
}

int get_GPS_channel_samples_count(int file, int channel) {
  return Guarded(-1, [&] {
    const SFileXRK* record = FindOpenFile(file);
    if (!record) return -1;
    const int64_t count = record->GetExportedGpsSampleCount(channel);
    // A negative count from the record marks a channel it cannot answer for; other counts are
    // capped to fit the int result.
    return count < 0 ? -3 : static_cast<int>(std::min<int64_t>(count, INT32_MAX));
  });
}

int get_GPS_channel_samples(int file, int channel, double* times, double* values, int count) {
  return Guarded(-1, [&] {
    const SFileXRK* record = FindOpenFile(file);
    if (!record) return -1;
    // The same failed channel check gives -4 here and -3 in the sample count function; callers
    // should test for any negative result.
    if (record->GetExportedGpsSampleCount(channel) < 0) return -4;
    // Missing buffers are refused only when samples are asked for; the copy below receives the
    // caller's count and limits.
    if (count > 0 && (!times || !values)) return 0;
    return record->CopyExportedGpsSamples(channel, times, values, count);
  });
}

int get_GPS_raw_channels_count(int file) {
  return Guarded(-1, [&] {
    SFileXRK* record = FindOpenFile(file);
    if (!record) return -1;
    if (!record->superParser) return -2;
    record->ComputeRawFixes();
    // The number of channels is fixed and does not depend on the fixes: a file without any still
    // answers it, and then gives null names and -2 for the samples.
    return kRawGpsChannelCount;
  });
}

// Without fixes the name is null even for a channel index in range.
const char* get_GPS_raw_channel_name(int file, int channel) {
  return Guarded<const char*>(
      nullptr, [&] { return FindRawFixes(file).record ? RawGpsChannelName(channel) : nullptr; });
}

const char* get_GPS_raw_channel_units(int file, int channel) {
  return Guarded<const char*>(
      nullptr, [&] { return FindRawFixes(file).record ? RawGpsChannelUnits(channel) : nullptr; });
}

int get_GPS_raw_channel_samples_count(int file, int channel) {
  return Guarded(-1, [&] {
    RawLookup found = FindRawFixes(file);
    if (!found.record) return found.error;
    if (channel < 0 || channel >= kRawGpsChannelCount) return -3;
    // Each fix gives one sample to every raw channel, so the count is the same for all of them.
    return static_cast<int>(std::min<size_t>(found.record->rawFixes.size(), INT32_MAX));
  });
}

// Copies as many fixes as fit, unlike get_channel_samples, which demands the exact count. With 500
// fixes, a count of 200 gives the first 200 and a count of 800 gives 500.
int get_GPS_raw_channel_samples(int file, int channel, double* times, double* values, int count) {
  return Guarded(-1, [&] {
    RawLookup found = FindRawFixes(file);
    if (!found.record) return found.error;
    if (channel < 0 || channel >= kRawGpsChannelCount) return -4;
    // Also keeps a negative count from turning into a huge size in the cast below.
    if (count <= 0 || !times || !values) return 0;
    const auto& fixes = found.record->rawFixes;
    const size_t n = std::min(static_cast<size_t>(count), fixes.size());
    for (size_t j = 0; j < n; ++j) {
      times[j] = RawGpsFixSeconds(fixes[j]);
      values[j] = RawGpsChannelValue(fixes[j], channel);
    }
    return static_cast<int>(n);
  });
}
